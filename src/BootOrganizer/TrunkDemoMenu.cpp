/*
 * Fills the demo menu over several frames and turns taps into a demo on the car or a switch to the
 * personal mode. OnEnable starts the building routine for the current car, replacing one it
 * started before. The routine fills eltsUI so that slot n is the button of demo n, and SelectDemo
 * uses that same number for the manager's demo, the title and the highlight. ModePerso leaves this
 * menu for the seat screen and resets the car.
 */
#include "BootOrganizer/TrunkDemoMenu.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/TranslationManager.h"
#include "AppManagement/Utils/SceneObjects.h"
#include "BootOrganizer/TrunkManager.h"
#include "UI/ConfiguratorEltIconUI.h"
#include "UI/ConfiguratorEltTextUI.h"
#include "UI/SlidingMenu.h"
#include "Vehicles/CarAnimated.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace {

std::string LowerTranslation(const std::string& key) { return engine::StringUtil::ToLowerAscii(TranslationManager::Translate(key)); }

}

void TrunkDemoMenu::OnEnable()
{
    if (CarAnimated* car = AppManager::CurrentCarOfApp()) {
        // Two routines at work together would both append to eltsUI and the same parent, and slot
        // n would no longer be demo n.
        if (buttonsRoutine_) {
            StopRoutine(buttonsRoutine_);
        }
        buttonsRoutine_ = StartRoutine(UpdateButtons(engine::Ref<CarAnimated>(car)));
    }
}

engine::Routine TrunkDemoMenu::UpdateButtons(engine::Ref<CarAnimated> car)
{
    // The old buttons go before the manager is tested, so a car without a set-up does not keep
    // showing the demos of the one before.
    if (itemsParent) {
        Utils::SceneObjects::DestroyChildren(*itemsParent);
    }
    TrunkManager* manager = car ? car->trunkManager.Get() : nullptr;
    if (!manager || !manager->IsConfigAvailable() || !itemsParent || !itemTemplate) {
        co_return;
    }
    eltsUI.clear();
    // A copy: the car may change while the buttons are made.
    const std::vector<TrunkDemo> demos = manager->GetDemos() ? *manager->GetDemos() : std::vector<TrunkDemo> {};
    for (int n = 0; n < static_cast<int>(demos.size()); ++n) {
        const TrunkDemo& demo = demos[static_cast<size_t>(n)];
        engine::SceneObject& item = itemTemplate(*itemsParent);
        ConfiguratorEltUI* elt = nullptr;
        if (auto* icon = item.GetComponent<ConfiguratorEltIconUI>()) {
            if (icon->text) {
                icon->text->text = LowerTranslation(demo.name);
            }
            if (icon->secondaryIconMask) {
                icon->secondaryIconMask->SetActive(false);
            }
            if (icon->icon) {
                icon->icon->sprite = demo.sprite;
                icon->icon->color = demo.spriteColor;
            }
            if (icon->highlight) {
                icon->highlight->SetActive(false);
            }
            elt = icon;
        }
        // An item that carries both kinds of element gets both labels, but the text element is the
        // one kept for the click and the highlight.
        if (auto* text = item.GetComponent<ConfiguratorEltTextUI>()) {
            if (text->text) {
                text->text->text = LowerTranslation(demo.name);
            }
            elt = text;
        }
        if (!elt) {
            elt = item.GetComponent<ConfiguratorEltUI>();
        }
        // Added even when null, because a skipped slot would shift every later button away from
        // its demo id.
        eltsUI.emplace_back(elt);
        if (elt && elt->button) {
            // `n` is captured by value, so each button keeps its own id after the loop has moved
            // on.
            elt->button->onClick.Add(this, [this, n] { SelectDemo(n); });
        }
        // Spreads the work over frames. The buttons made so far can already be tapped while later
        // ones are still to come.
        co_await engine::EndOfFrame {};
    }
    // This button is not put in eltsUI: it has no demo id, and the highlight loop must not count
    // it.
    if (itemPersoTemplate) {
        engine::SceneObject& perso = itemPersoTemplate(*itemsParent);
        if (auto* elt = perso.GetComponent<ConfiguratorEltUI>()) {
            if (elt->text) {
                elt->text->text = LowerTranslation("[TRUNK_MODE_PERSO]");
            }
            if (elt->button) {
                elt->button->onClick.Add(this, [this] { ModePerso(); });
            }
        }
    }
    co_await engine::EndOfFrame {};
    // Clears the handle so that the next OnEnable does not stop a routine that has already
    // finished.
    buttonsRoutine_ = {};
}

void TrunkDemoMenu::SelectDemo(int id)
{
    CarAnimated* car = AppManager::CurrentCarOfApp();
    TrunkManager* manager = car ? car->trunkManager.Get() : nullptr;
    if (!manager) {
        return;
    }
    manager->DisplayDemo(id);
    if (displayMenu) {
        displayMenu->CloseMenu();
    }
    const std::vector<TrunkDemo>* demos = manager->GetDemos();
    // The id dates from when the buttons were made, and the car may have another set-up by now, so
    // it is tested against the current list before the title is read.
    if (demos && id >= 0 && id < static_cast<int>(demos->size())) {
        DisplayDemo(TranslationManager::Translate((*demos)[static_cast<size_t>(id)].name));
    }
    UpdateButtons(id);
}

void TrunkDemoMenu::UpdateButtons(int currentId)
{
    for (int k = 0; k < static_cast<int>(eltsUI.size()); ++k) {
        ConfiguratorEltUI* elt = eltsUI[static_cast<size_t>(k)].Get();
        if (elt && elt->highlight) {
            // Every slot is written, which also clears the previous highlight; an id that matches
            // no slot, such as -1, clears them all.
            elt->highlight->SetActive(k == currentId);
        }
    }
}

void TrunkDemoMenu::DisplayDemo(const std::string& name)
{
    if (demoNameUI) {
        demoNameUI->text = name;
    }
}

void TrunkDemoMenu::ModePerso()
{
    if (carConfiguration) {
        carConfiguration->SetActive(true);
    }
    Owner().SetActive(false);
    ResetCar();
    if (displayMenu) {
        displayMenu->CloseMenu();
    }
}

void TrunkDemoMenu::ResetCar()
{
    // Acts on the car that is current now, which need not be the one the buttons were made for;
    // without a car or a manager nothing happens.
    if (CarAnimated* car = AppManager::CurrentCarOfApp(); car && car->trunkManager) {
        car->trunkManager->ResetAnimations();
        car->trunkManager->StopDisplayRoutine();
    }
}
