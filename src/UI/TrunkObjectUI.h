#pragma once

#include "BootOrganizer/TrunkUserObject.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine::ui {
class Button;
class Image;
class InputField;
class Text;
}

// One quantity row of the luggage choice screen: a luggage object and how
// many of it go into the boot (0 to 10).
class TrunkObjectUI : public engine::Component {
public:
    // Single listener, assigned by the screen: (object's name, quantity).
    engine::Event<const std::string&, int> quantityModified;
    engine::Ref<engine::ui::Image> iconUI;
    engine::Ref<engine::ui::Text> nameUI;
    engine::Ref<engine::ui::Text> dimUI;
    engine::Ref<engine::ui::InputField> qtyUI;
    engine::Ref<engine::ui::Text> qtyTextUI;
    engine::Ref<engine::ui::Button> plusButton;
    engine::Ref<engine::ui::Button> minusButton;
    TrunkUserObject userTrunkObj;
    int quantity { 0 };

    static constexpr int MaxQuantity { 10 };

    // Shows the object with a quantity of 0.
    void SetData(const TrunkUserObject& object);
    // Name, type icon and size ("40x30x20 cm").
    void UpdateUI();
    void Reset();
    void ResetColor();
    // Shows the quantity and reports it.
    void UpdateQty();
    void Plus();
    void Minus();
    void SetQuantity(int q);
    int GetQty() const { return quantity; }
    const TrunkUserObject& GetUserObject() const { return userTrunkObj; }
    void RemoveItem() { }

    // "W x H x D cm" of a size in metres, each side in whole centimetres.
    static std::string SizeText(const engine::Vec3& metres);
};
