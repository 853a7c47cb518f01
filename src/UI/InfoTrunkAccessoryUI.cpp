/*
 * Fills a panel with an object's name and its three dimensions, skipping text fields that are not
 * set; showing and hiding switch the panel's own object.
 */
#include "UI/InfoTrunkAccessoryUI.h"

#include "BootOrganizer/TrunkVolume.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

void InfoTrunkAccessoryUI::Show() { Owner().SetActive(true); }

void InfoTrunkAccessoryUI::Hide() { Owner().SetActive(false); }

void InfoTrunkAccessoryUI::UpdateInfo(const engine::SceneObject& object, const TrunkUserObject& record)
{
    // Packed objects ride inside the trunk volume; demo accessories do not.
    const bool packed = object.GetComponentInParent<TrunkVolume>() != nullptr;
    const engine::Vec3 scale = packed ? engine::Vec3(1.0f) : object.GetTransform().LocalScale();
    engine::Ref<engine::ui::Text>* fields[3] = { &dimXUI, &dimYUI, &dimZUI };
    for (int a = 0; a < 3; ++a) {
        if (auto* text = fields[a]->Get()) {
            // A recorded 0.45 becomes 45 for a packed object, and 90 for a demo accessory scaled
            // by 2 on that axis.
            const float cm = record.dimensions[a] * 100.0f * scale[a];
            text->SetText(RoundedDecimal(cm));
        }
    }
    if (auto* text = nameUI.Get()) {
        text->SetText(DisplayName(record));
    }
}
