/*
 * Lets the user set a quantity per luggage object, then starts the packing and shows its progress.
 * UpdateUI rebuilds the rows from the application's list, while quantities, keyed by object name,
 * carries the choices across rebuilds; the rows write to it through QuantitiesModified. Validate
 * hands the rows to the car's TrunkManager and hides the screen, after which the manager's reports
 * drive the loading panel: ObjectPacked moves the slider, PackingIsDone swaps the text and
 * PackingIsReady hides the panel.
 */
#include "UI/TrunkSelectObjectsUI.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/Utils/SceneObjects.h"
#include "BootOrganizer/TrunkManager.h"
#include "UI/TrunkObjectUI.h"
#include "UI/TrunkObjectsDisplayMenu.h"
#include "Vehicles/CarAnimated.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <vector>

namespace {

void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown)
{
    if (object) {
        object->SetActive(shown);
    }
}

// Switches the object that carries the text, not just the text component.
void SetShown(const engine::Ref<engine::ui::Text>& text, bool shown)
{
    if (text) {
        text->Owner().SetActive(shown);
    }
}

std::vector<TrunkObjectUI*> RowsUnder(const engine::Ref<engine::SceneObject>& parent)
{
    return parent ? parent->GetComponentsInChildren<TrunkObjectUI>(true) : std::vector<TrunkObjectUI*> {};
}

}

void TrunkSelectObjectsUI::Start()
{
    UpdateUI();
    SetShown(popupNotAllAdded, false);
    SetShown(loadingPackingUI, false);
    SetShown(loadingPackingTextUI, true);
    SetShown(loadingObjectsTextUI, false);
}

void TrunkSelectObjectsUI::OnEnable()
{
    // Stays hidden while the choice is open; Validate shows it again.
    SetShown(editButton, false);
    if (auto* list = GetWorld().FindObjectOfType<TrunkObjectsDisplayMenu>(true)) {
        list->CloseMenu();
    }
    // The boot shows the packing about to be made, not an earlier one.
    if (auto* car = GetWorld().FindObjectOfType<CarAnimated>(); car && car->trunkManager) {
        car->trunkManager->StopDisplayRoutine();
    }
    UpdateUI();
}

void TrunkSelectObjectsUI::UpdateUI()
{
    for (const auto& parent : { parentListMy, parentListOthers }) {
        if (parent) {
            Utils::SceneObjects::DestroyChildren(*parent);
        }
    }
    const std::vector<TrunkUserObject> objects = AppManager::TrunkUserObjectsOfApp();
    int own = 0;
    int builtIn = 0;
    for (const TrunkUserObject& o : objects) {
        // Each list numbers its own rows: own, built-in, built-in, own gives 0, 0, 1, 1. The
        // counts rise even when no row can be made, because the layout and the modify button use
        // them below.
        const int place = o.isTemplate ? builtIn++ : own++;
        engine::SceneObject* parent = o.isTemplate ? parentListOthers.Get() : parentListMy.Get();
        if (!parent || !trunkObjectTemplate) {
            continue;
        }
        engine::SceneObject& made = trunkObjectTemplate(*parent);
        // Named after its place in its list: the rows just destroyed stay
        // among the children until the frame ends.
        made.SetName("Row" + std::to_string(place));
        TrunkObjectUI* row = made.GetComponent<TrunkObjectUI>();
        if (!row) {
            continue;
        }
        // Filled before the listener is added: SetData reports 0, which would otherwise overwrite
        // the stored choice in quantities.
        row->SetData(o);
        row->quantityModified.Clear();
        row->quantityModified.Add(this, [this](const std::string& name, int qty) { QuantitiesModified(name, qty); });
        // SetData reported 0: the stored choice, when there is one, wins.
        if (auto found = quantities.find(o.name); found != quantities.end()) {
            // This reports back through the listener just added and writes the same key, so no
            // entry is inserted while found is in use.
            row->SetQuantity(found->second);
        } else {
            quantities[o.name] = 0;
        }
    }
    if (myLuggagesLayout) {
        // The own list takes the share of built-in rows, in whole numbers
        // (1 when every row is built-in, else 0), never below a tenth.
        const int total = own + builtIn;
        const float share = std::clamp(total > 0 ? static_cast<float>(builtIn / total) : 0.0f, 0.1f, 1.0f);
        myLuggagesLayout->preferredHeight = share;
        myLuggagesLayout->flexibleHeight = share;
    }
    if (modifyButton) {
        modifyButton->interactable = own > 0;
    }
    // Choices for names no longer in the list are dropped. If "Bag" was renamed "Box", the loop
    // above gave "Box" a 0 and "Bag" goes here. The match is exact, letter case included.
    std::erase_if(quantities, [&](const auto& entry) {
        return std::none_of(objects.begin(), objects.end(), [&](const TrunkUserObject& o) { return o.name == entry.first; });
    });
}

void TrunkSelectObjectsUI::QuantitiesModified(const std::string& name, int qty) { quantities[name] = qty; }

void TrunkSelectObjectsUI::EditObjects() { SetShown(editObjectsPanel, true); }

void TrunkSelectObjectsUI::Validate()
{
    // Own rows come first, then built-in ones, and PackLuggages receives them in that order.
    std::vector<TrunkObjectUI*> rows = RowsUnder(parentListMy);
    for (TrunkObjectUI* row : RowsUnder(parentListOthers)) {
        rows.push_back(row);
    }
    for (TrunkObjectUI* row : rows) {
        row->ResetColor();
    }
    SetShown(editButton, true);
    CarAnimated* car = AppManager::CurrentCarOfApp();
    TrunkManager* manager = car ? car->trunkManager.Get() : nullptr;
    if (manager) {
        // Each replaces the manager's previous listener.
        manager->trunkPackingIsReadyToDisplay.Clear();
        manager->trunkPackingIsReadyToDisplay.Add(this, [this](bool allDone) { PackingIsReady(allDone); });
        manager->trunkObjectPacked.Clear();
        manager->trunkObjectPacked.Add(this, [this](int n, int total) { ObjectPacked(n, total); });
        manager->trunkPackingIsDone.Clear();
        manager->trunkPackingIsDone.Add(this, [this] { PackingIsDone(); });
    }
    // Back to the first stage, since an earlier packing may have left the other text shown and the
    // slider moved.
    SetShown(loadingPackingTextUI, true);
    SetShown(loadingObjectsTextUI, false);
    if (loadingSliderUI) {
        loadingSliderUI->SetValueWithoutNotify(0.0f);
    }
    SetShown(loadingPackingUI, true);
    // NOTE: hiding the screen stops nothing the manager reports to: the
    // listeners above belong to this component, which stays alive hidden.
    Owner().SetActive(false);
    // Comes last, so that the listeners and the loading panel are in place before this packing can
    // report.
    if (manager) {
        manager->PackLuggages(rows);
    }
}

void TrunkSelectObjectsUI::ObjectPacked(int n, int total)
{
    if (total > 0 && loadingSliderUI) {
        // Divided as floats: 3 of 4 gives 0.75, where whole numbers would give 0. A total of 0
        // leaves the slider where it is, though both counts are still written.
        loadingSliderUI->SetValueWithoutNotify(static_cast<float>(n) / static_cast<float>(total));
    }
    if (loadingPackedUI) {
        loadingPackedUI->SetText(std::to_string(n));
    }
    if (loadingNbPackUI) {
        loadingNbPackUI->SetText(std::to_string(total));
    }
}

void TrunkSelectObjectsUI::PackingIsDone()
{
    SetShown(loadingPackingTextUI, false);
    SetShown(loadingObjectsTextUI, true);
}

void TrunkSelectObjectsUI::PackingIsReady(bool allDone)
{
    if (!allDone) {
        SetShown(popupNotAllAdded, true);
    }
    SetShown(loadingPackingUI, false);
}

void TrunkSelectObjectsUI::Quit()
{
    // Without a car or its trunkManager this does nothing; the screen itself is not hidden here.
    if (auto* car = GetWorld().FindObjectOfType<CarAnimated>(); car && car->trunkManager) {
        car->trunkManager->ResetAnimations();
    }
}
