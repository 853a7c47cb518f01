/*
 * Builds one row for each luggage object that is not a template and links its buttons to deletion
 * or to the edit panel. The button callbacks hold just an index into the stored list, so they are
 * good only until that list changes. DeleteObj therefore stores the shortened list and rebuilds,
 * and the panel's saved event, subscribed in Start, rebuilds after a save.
 */
#include "UI/TrunkEditObjectsUI.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/Utils/SceneObjects.h"
#include "BootOrganizer/TrunkData.h"
#include "UI/TrunkObjectEditPanelUI.h"
#include "UI/TrunkObjectEditUI.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <string>
#include <vector>

void TrunkEditObjectsUI::Start()
{
    if (auto* panel = editTrunkObject.Get()) {
        panel->saved.Add(this, [this] { UpdateUI(); });
    }
}

void TrunkEditObjectsUI::OnEnable() { UpdateUI(); }

void TrunkEditObjectsUI::UpdateUI()
{
    if (!parentList) {
        return;
    }
    // Cleared before the template check, so without a template the list ends up empty rather than
    // stale.
    Utils::SceneObjects::DestroyChildren(*parentList);
    if (!trunkObjectTemplate) {
        return;
    }
    const TrunkData* data = TrunkData::instance();
    int n = 0;
    for (const TrunkUserObject& o : AppManager::TrunkUserObjectsOfApp()) {
        if (o.isTemplate) {
            continue;
        }
        engine::SceneObject& made = trunkObjectTemplate(*parentList);
        // Named after its place: the rows just destroyed stay among the
        // children until the frame ends.
        made.SetName("Row" + std::to_string(n));
        if (auto* row = made.GetComponent<TrunkObjectEditUI>()) {
            if (row->nameUI) {
                row->nameUI->SetText(o.name);
            }
            if (row->iconUI) {
                row->iconUI->sprite = data ? data->GetType(o.typeID).icon : std::nullopt;
            }
            // Own objects come first in the stored list, so n is also the
            // object's index there.
            if (auto* button = row->deleteButton.Get()) {
                button->interactable = true;
                // n is captured by value, so each button keeps its own row's index while the loop
                // goes on.
                button->onClick.Add(this, [this, n] { DeleteObj(n); });
            }
            if (auto* button = row->editButton.Get()) {
                button->interactable = true;
                button->onClick.Add(this, [this, n] { EditObj(n); });
            }
        }
        ++n;
    }
}

void TrunkEditObjectsUI::DeleteObj(int id)
{
    std::vector<TrunkUserObject> objects = AppManager::TrunkUserObjectsOfApp();
    if (id < 0 || id >= static_cast<int>(objects.size()) || objects[static_cast<size_t>(id)].isTemplate) {
        return;
    }
    // Later objects move down one place: after removing 1 from 0, 1, 2, the old 2 is now 1. The
    // rows still carry the old numbers, so UpdateUI must follow.
    objects.erase(objects.begin() + id);
    if (AppManager* app = AppManager::instance()) {
        app->SaveTrunkUserObjects(objects);
    }
    UpdateUI();
}

void TrunkEditObjectsUI::EditObj(int id)
{
    const std::vector<TrunkUserObject> objects = AppManager::TrunkUserObjectsOfApp();
    if (auto* panel = editTrunkObject.Get(); panel && id >= 0 && id < static_cast<int>(objects.size())) {
        panel->Display(id, objects[static_cast<size_t>(id)]);
    }
}

void TrunkEditObjectsUI::AddObj()
{
    if (auto* panel = editTrunkObject.Get()) {
        panel->Display();
    }
}
