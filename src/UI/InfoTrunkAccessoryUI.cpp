#include "UI/InfoTrunkAccessoryUI.h"

#include "AppManagement/TranslationManager.h"
#include "BootOrganizer/TrunkVolume.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <cmath>
#include <string>

void InfoTrunkAccessoryUI::Show() { Owner().SetActive(true); }

void InfoTrunkAccessoryUI::Hide() { Owner().SetActive(false); }

void InfoTrunkAccessoryUI::UpdateInfo(const engine::SceneObject& object, const TrunkUserObject& record)
{
    // Packed objects ride inside the trunk volume; demo accessories do not.
    const bool packed = object.GetComponentInParent<TrunkVolume>() != nullptr;
    const engine::Vec3 scale = packed ? engine::Vec3(1.0f) : object.GetTransform().LocalScale();
    engine::Ref<engine::ui::Text>* fields[3] = { &dimXUI, &dimYUI, &dimZUI };
    for (int a = 0; a < 3; ++a) {
        const float cm = record.dimensions[a] * 100.0f * scale[a];
        if (auto* text = fields[a]->Get()) {
            text->SetText(std::to_string(static_cast<long>(std::nearbyint(cm))));
        }
    }
    if (auto* text = nameUI.Get()) {
        text->SetText(record.isTemplate ? TranslationManager::Translate(record.translationTag) : record.name);
    }
}
