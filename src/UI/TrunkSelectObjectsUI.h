#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <functional>
#include <map>
#include <string>

namespace engine {
class SceneObject;
namespace ui {
class Button;
class LayoutElement;
class Slider;
class Text;
}
}

// The luggage choice screen of the boot organiser's personal mode: the
// user's own luggage objects in one list, the built-in ones in another,
// each with a quantity. Validating packs them into the volume the seat
// layout chose, behind a loading panel that follows the packing's progress
// and closes on every end of it, with a popup when some luggage did not fit.
class TrunkSelectObjectsUI : public engine::Component {
public:
    // Makes one row under the parent; the object carries a TrunkObjectUI.
    using RowTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    engine::Ref<engine::SceneObject> editObjectsPanel;
    RowTemplate trunkObjectTemplate;
    engine::Ref<engine::SceneObject> parentListMy;
    engine::Ref<engine::SceneObject> parentListOthers;
    // Opens the editor; only with an own object to edit.
    engine::Ref<engine::ui::Button> modifyButton;
    // Brings the screen back once a packing has started.
    engine::Ref<engine::SceneObject> editButton;
    engine::Ref<engine::SceneObject> popupNotAllAdded;
    engine::Ref<engine::SceneObject> loadingPackingUI;
    engine::Ref<engine::ui::Text> loadingNbPackUI;
    engine::Ref<engine::ui::Text> loadingPackedUI;
    engine::Ref<engine::ui::Text> loadingPackingTextUI;
    engine::Ref<engine::ui::Text> loadingObjectsTextUI;
    engine::Ref<engine::ui::Slider> loadingSliderUI;
    engine::Ref<engine::ui::LayoutElement> myLuggagesLayout;
    engine::Ref<engine::ui::LayoutElement> otherLuggagesLayout;
    // Chosen quantity per object name (exact names): it outlives the rows,
    // so a rebuild of the lists keeps the choice.
    std::map<std::string, int> quantities;

    // Rebuilds both lists from the stored and built-in objects.
    void UpdateUI();
    void QuantitiesModified(const std::string& name, int qty);
    void EditObjects();
    // Packs the rows' quantities into the boot.
    void Validate();
    void PackingIsDone();
    void PackingIsReady(bool allDone);
    void ObjectPacked(int n, int total);
    void Quit();

protected:
    void Start() override;
    void OnEnable() override;
};
