/*
 * Two popup sequences run through the same helpers, each with its own list, index and end event.
 * Awake ties every popup's `clickEvent` to its sequence's Next method, so a popup's hide leads to
 * Advance, which shows the next popup or raises the end event. A launch claims
 * `AppManager::popupDisplayed`, resets the index to 0 and puts leftovers away before the first
 * popup shows. The AR launch does that last step from a routine, because it has to wait for the
 * loading indicator.
 */
#include "UI/TutoManager.h"

#include "AppManagement/AppManager.h"
#include "UI/TutoPopup.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

#include <string>

void TutoManager::Awake()
{
    HideAll(carControlTutoPopups);
    HideAll(arTutoPopups);
    for (auto& popup : carControlTutoPopups) {
        if (auto* p = popup.Get()) {
            p->clickEvent.Add(this, [this] { NextCarControlTutoPopup(); });
        }
    }
    for (auto& popup : arTutoPopups) {
        if (auto* p = popup.Get()) {
            p->clickEvent.Add(this, [this] { NextARTutoPopup(); });
        }
    }
}

void TutoManager::HideAll(const std::vector<engine::Ref<TutoPopup>>& popups)
{
    for (auto& popup : popups) {
        if (auto* p = popup.Get()) {
            p->HideInstantaneous();
        }
    }
}

// False means the index is outside the list, which Advance takes as the end of the sequence. With
// two popups, index 1 gives true and index 2 gives false.
bool TutoManager::ShowAt(const std::vector<engine::Ref<TutoPopup>>& popups, int index)
{
    if (index < 0 || index >= static_cast<int>(popups.size())) {
        return false;
    }
    if (auto* p = popups[index].Get()) {
        p->Show();
    }
    return true;
}

// An empty sequence never holds the prompt slot: nothing would free it.
void TutoManager::Claim(const char* name, const std::vector<engine::Ref<TutoPopup>>& popups)
{
    auto* app = AppManager::instance();
    if (app && !popups.empty()) {
        app->popupDisplayed = name;
    }
}

void TutoManager::Advance(const std::vector<engine::Ref<TutoPopup>>& popups, int& index, engine::Event<>& end, const char* name)
{
    // The index moves before the test: when the last of three popups hides, it goes from 2 to 3,
    // nothing is shown and the sequence ends.
    ++index;
    if (ShowAt(popups, index)) {
        return;
    }
    engine::Log::Info(std::string("[TutoManager] ") + name + " ended");
    end();
    if (auto* app = AppManager::instance()) {
        app->popupDisplayed.clear();
    }
}

void TutoManager::LaunchCarControlTutoPopups()
{
    Claim(CarControlPopupName, carControlTutoPopups);
    currentCarControlTutoIndex = 0;
    // A relaunch may find popups still up. Hiding them this way cancels their timers and does not
    // run `clickEvent`, so the old run cannot advance the new one.
    HideAll(carControlTutoPopups);
    ShowAt(carControlTutoPopups, 0);
}

void TutoManager::NextCarControlTutoPopup() { Advance(carControlTutoPopups, currentCarControlTutoIndex, OnEndCarControlTuto, CarControlPopupName); }

void TutoManager::LaunchARTutoPopups()
{
    Claim(ARPopupName, arTutoPopups);
    currentARTutoIndex = 0;
    HideAll(arTutoPopups);
    // A second launch during the wait replaces the pending start, so two routines never compete to
    // show the first popup.
    if (arStartRoutine) {
        StopRoutine(arStartRoutine);
    }
    arStartRoutine = StartRoutine(StartARRoutine());
}

engine::Routine TutoManager::StartARRoutine()
{
    co_await engine::Seconds { 0.5f };
    // Polled once per frame. With no indicator set, the loop ends at once and only the half second
    // counts.
    while (auto* loading = loadingARUI.Get()) {
        if (!loading->ActiveSelf()) {
            break;
        }
        co_await engine::NextFrame {};
    }
    ShowAt(arTutoPopups, 0);
}

void TutoManager::NextARTutoPopup() { Advance(arTutoPopups, currentARTutoIndex, OnEndARTuto, ARPopupName); }

bool TutoManager::IsRunning() const
{
    if (arStartRoutine) {
        return true;
    }
    for (const auto* popups : { &carControlTutoPopups, &arTutoPopups }) {
        for (const auto& popup : *popups) {
            // A popup that is fading out still counts, since its object stays active until the
            // fade ends.
            if (auto* p = popup.Get(); p && p->Owner().ActiveSelf()) {
                return true;
            }
        }
    }
    return false;
}

void TutoManager::CloseAllPopups()
{
    // A start left waiting would bring up the first AR popup after everything was closed.
    if (arStartRoutine) {
        StopRoutine(arStartRoutine);
    }
    HideAll(carControlTutoPopups);
    HideAll(arTutoPopups);
    if (auto* app = AppManager::instance()) {
        app->popupDisplayed.clear();
    }
}
