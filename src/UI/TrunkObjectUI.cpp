/*
 * Shows one luggage object with its quantity and reports that quantity under the object's name.
 * SetData, Reset, Plus, Minus and SetQuantity all go through UpdateQty, which writes the field
 * without notifying and then raises quantityModified.
 */
#include "UI/TrunkObjectUI.h"

#include "BootOrganizer/TrunkData.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Text.h"

#include <algorithm>

std::string TrunkObjectUI::SizeText(const engine::Vec3& metres)
{
    return WholeCentimetres(metres.x) + "x" + WholeCentimetres(metres.y) + "x" + WholeCentimetres(metres.z) + " cm";
}

void TrunkObjectUI::SetData(const TrunkUserObject& object)
{
    // Stored first, since both the texts and the report of 0 below read userTrunkObj.
    userTrunkObj = object;
    UpdateUI();
    quantity = 0;
    UpdateQty();
}

void TrunkObjectUI::UpdateUI()
{
    if (nameUI) {
        nameUI->SetText(DisplayName(userTrunkObj));
    }
    if (iconUI) {
        const TrunkData* data = TrunkData::instance();
        iconUI->sprite = data ? data->GetType(userTrunkObj.typeID).icon : std::nullopt;
    }
    if (dimUI) {
        dimUI->SetText(SizeText(userTrunkObj.dimensions));
    }
}

void TrunkObjectUI::Reset()
{
    quantity = 0;
    UpdateQty();
}

void TrunkObjectUI::ResetColor()
{
    if (qtyTextUI) {
        qtyTextUI->color = engine::ui::Color { 0.0f, 0.0f, 0.0f, 1.0f };
    }
}

void TrunkObjectUI::UpdateQty()
{
    if (qtyUI) {
        qtyUI->SetTextWithoutNotify(std::to_string(quantity));
    }
    quantityModified(userTrunkObj.name, quantity);
}

void TrunkObjectUI::Plus()
{
    // At 10 the sum of 11 is cut back to 10, and the unchanged quantity is still reported.
    quantity = std::min(quantity + 1, MaxQuantity);
    UpdateQty();
    ResetColor();
}

void TrunkObjectUI::Minus()
{
    quantity = std::max(quantity - 1, 0);
    UpdateQty();
    ResetColor();
}

void TrunkObjectUI::SetQuantity(int q)
{
    // Out-of-range input is clamped: 15 gives 10 and -2 gives 0.
    quantity = std::clamp(q, 0, MaxQuantity);
    UpdateQty();
}
