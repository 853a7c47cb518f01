#pragma once

#include "BootOrganizer/TrunkUserObject.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiTypes.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {
class SceneObject;
namespace ui {
class Image;
class InputField;
class Text;
}
}
class ScanTrunkObject;
class TrunkSelectObjectTypeUI;

// The edit panel of the user object editor: one own luggage object, new or
// stored, with its name, type and size in centimetres. Nothing is stored
// until Save, which checks the name (not empty, not taken in any letter
// case) and each size (1 cm to 3 m, comma or dot decimals) and then saves
// the whole own list through the application core.
class TrunkObjectEditPanelUI : public engine::Component {
public:
    // (index in the application's object list, the object) after an edit
    // of a stored object is saved.
    engine::Event<int, const TrunkUserObject&> objectUpdated;
    // After every save, adding or editing: the lists showing own objects
    // rebuild on it.
    engine::Event<> saved;
    engine::Ref<engine::ui::Image> iconUI;
    // The chosen type's name, for types drawn without an icon.
    engine::Ref<engine::ui::Text> typeNameUI;
    int typeID { 0 };
    engine::Ref<engine::ui::InputField> nameUI;
    engine::Ref<engine::ui::Text> nameTextUI;
    engine::Ref<engine::ui::InputField> heightUI;
    engine::Ref<engine::ui::InputField> widthUI;
    engine::Ref<engine::ui::InputField> depthUI;
    // Shown while a typed size is refused.
    engine::Ref<engine::SceneObject> sizeErrorUI;
    engine::Ref<TrunkSelectObjectTypeUI> trunkSelectObjectTypeUI;
    // The AR measuring the panel's measure button opens; its result comes to ScanDone.
    engine::Ref<ScanTrunkObject> scanTrunkObject;
    bool isAdd { false };
    TrunkUserObject currentObject;
    int objectID { -1 };
    engine::ui::Color errorColor { 0.86f, 0.2f, 0.18f, 1.0f };
    engine::ui::Color normalColor { 0.0f, 0.0f, 0.0f, 1.0f };

    // Typed sizes are kept within these, in centimetres.
    static constexpr float MinCentimetres { 1.0f };
    static constexpr float MaxCentimetres { 300.0f };

    // Edits own object `id` of the application's list.
    void Display(int id, const TrunkUserObject& object);
    // Adds a new object.
    void Display();
    // Fills the fields from currentObject.
    void UpdateUI();
    void NameUpdated(const std::string& name);
    void TypeUpdated(int type);
    // The measuring hook: a size measured in metres (width, height, depth)
    // fills the three fields, to be checked and stored by Save.
    void ScanDone(const engine::Vec3& dimensions);
    // Opens the AR measuring on a fresh measurement.
    void Measure();
    bool CheckNameUsed(const std::string& name) const;
    void Save();

    // A typed size in centimetres, read with a comma or a dot as the
    // decimal separator whatever the locale; none when it is not a number.
    static std::optional<float> ReadCentimetres(std::string_view text);

protected:
    void Start() override;

private:
    // The size of one field in metres, or none when it is unreadable or out
    // of range; the field's text takes the error colour then.
    std::optional<float> CheckedSize(engine::ui::InputField* field);
    void SetTextColor(engine::ui::InputField* field, engine::ui::Color color);
};
