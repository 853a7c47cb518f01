/*
 * Fills the type picker with one entry per catalogue type on each enable and reports the tapped
 * one. The old entries go first, so without a catalogue or a template the picker shows empty. The
 * number reported is the position in GetAllTypes, which the edit panel stores as its object's
 * typeID.
 */
#include "UI/TrunkSelectObjectTypeUI.h"

#include "AppManagement/TranslationManager.h"
#include "AppManagement/Utils/SceneObjects.h"
#include "BootOrganizer/TrunkData.h"
#include "UI/TrunkObjectTypeUI.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>

void TrunkSelectObjectTypeUI::OnEnable()
{
    if (!parentList) {
        return;
    }
    Utils::SceneObjects::DestroyChildren(*parentList);
    const TrunkData* data = TrunkData::instance();
    if (!data || !typeObjectTemplate) {
        return;
    }
    const auto& types = data->GetAllTypes();
    for (size_t i = 0; i < types.size(); ++i) {
        engine::SceneObject& made = typeObjectTemplate(*parentList);
        // Named after the type's index: the entries just destroyed stay
        // among the children until the frame ends.
        made.SetName("Type" + std::to_string(i));
        auto* entry = made.GetComponent<TrunkObjectTypeUI>();
        if (!entry) {
            continue;
        }
        if (entry->iconUI) {
            entry->iconUI->sprite = types[i].icon;
        }
        if (entry->nameUI) {
            entry->nameUI->SetText(TranslationManager::Translate(types[i].translationTag));
        }
        if (auto* button = entry->button.Get()) {
            const int index = static_cast<int>(i);
            button->onClick.Add(this, [this, index] {
                // Listeners are told before the picker hides, so the edit panel gets the type
                // first.
                typeUpdated(index);
                Owner().SetActive(false);
            });
        }
    }
}
