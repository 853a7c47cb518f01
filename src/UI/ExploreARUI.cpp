/*
 * Two timed routines decide when the AR prompts appear, started by the car-displayed and
 * mode-changed events that Start subscribes to. Both wait by polling once a second and end in
 * SetPrompts, the one place that switches the two prompt objects and takes or returns the app's
 * popup slot. Two stored preferences, never ask again and AR already used, keep the proposal from
 * being scheduled. The routines share one handle, so whichever starts last is the one that runs.
 */
#include "UI/ExploreARUI.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "UI/ChooseCarUI.h"
#include "UI/ChooseVersionUI.h"
#include "UI/TutoManager.h"

#include "engine/ar/ARPlaneManager.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Switch.h"

#include <utility>

namespace {

void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown)
{
    if (auto* o = object.Get()) {
        o->SetActive(shown);
    }
}

// A missing screen or a screen without main content counts as not shown. Only the content's own
// active flag is read, not its parents'.
template<typename Screen>
bool MainShown(const engine::Ref<Screen>& screen)
{
    auto* s = screen.Get();
    auto* main = s ? s->mainUI.Get() : nullptr;
    return main && main->ActiveSelf();
}

}

void ExploreARUI::Start()
{
    SetShown(proposeToExploreARUI, false);
    SetShown(rollbackToExploreARUI, false);
    if (auto* ui = appUIManager.Get()) {
        carDisplayedConnection = ui->onCarDisplayed.Add(this, [this] { OnCarDisplayed(); });
        modeConnection = ui->onAppModeChanged.Add(this, [this](AppUIManager::AppARMode mode) { OnAppModeChanged(mode); });
    }
}

float ExploreARUI::Now() const { return GetWorld().GetTime().time(); }

// A prompt takes the prompt slot over whatever holds it (the AR tutorial
// while it waits for a floor) and gives it back when it goes, so that the
// prompts that wait for a free slot still wait for that tutorial.
void ExploreARUI::SetPrompts(bool proposal, bool problem, const char* popupName)
{
    SetShown(proposeToExploreARUI, proposal);
    SetShown(rollbackToExploreARUI, problem);
    auto* app = AppManager::instance();
    if (!app) {
        return;
    }
    auto& slot = app->popupDisplayed;
    const bool ours = slot == ARAvailablePopupName || slot == ARProblemPopupName;
    // Example: the slot holds "Tuto" when the proposal shows, so "Tuto" is saved. If the problem
    // report then replaces the proposal, the slot is already ours and the saved name stays "Tuto"
    // instead of becoming "ARAvailable". Hiding the report puts "Tuto" back if a tutorial still
    // runs, otherwise the slot ends up empty.
    if (*popupName != '\0') {
        if (!ours) {
            slotHolder = slot;
        }
        slot = popupName;
        return;
    }
    // Hiding while another popup holds the slot leaves it alone, which is why hiding twice in a
    // row, as a mode change does, is harmless.
    if (!ours) {
        return;
    }
    // A tutorial that ended meanwhile holds nothing any more.
    auto* tutorials = tutoManager.Get();
    if (!tutorials || !tutorials->IsRunning()) {
        slotHolder.clear();
    }
    // The exchange also empties the saved name, so it cannot be restored a second time.
    slot = std::exchange(slotHolder, {});
}

void ExploreARUI::ShowARAvailable() { SetPrompts(true, false, ARAvailablePopupName); }
void ExploreARUI::HideARAvailable() { SetPrompts(false, false, ""); }
void ExploreARUI::ShowARProblem() { SetPrompts(false, true, ARProblemPopupName); }
void ExploreARUI::HideARProblem() { SetPrompts(false, false, ""); }

bool ExploreARUI::CheckDontDisplayAnymore() const { return GetWorld().GetPrefs().GetInt(DontDisplayAnymorePref, 0) == 1; }

bool ExploreARUI::CheckARHasBeenUsed() const { return GetWorld().GetPrefs().GetInt(ARHasBeenUsedPref, 0) == 1; }

void ExploreARUI::DontDisplayAnymore()
{
    GetWorld().GetPrefs().SetInt(DontDisplayAnymorePref, 1);
    engine::Log::Info("[ExploreARUI] Don't display anymore for Explore AR UI is now set");
    HideARAvailable();
}

bool ExploreARUI::SetARHasBeenUsed()
{
    GetWorld().GetPrefs().SetInt(ARHasBeenUsedPref, 1);
    engine::Log::Info("[ExploreARUI] AR has been used is now set");
    return true;
}

void ExploreARUI::BackTo3d()
{
    if (auto* ui = appUIManager.Get()) {
        ui->ChangeMode(AppUIManager::CarDisplay3D, false);
    }
    if (auto* sw = modeSwitch.Get()) {
        // The mode was already changed above, so the switch is only brought in line, without
        // raising its change event.
        sw->SetIsOnWithoutNotify(false);
    }
    if (auto* tutorials = tutoManager.Get()) {
        tutorials->CloseAllPopups();
    }
    if (auto* analytics = Analytics::instance()) {
        analytics->AddBackTo3DEvent();
    }
}

void ExploreARUI::Restart(engine::Routine routine)
{
    // Stopping the earlier routine first means that entering AR also cancels a proposal still
    // waiting.
    if (checkDisplayPopupRoutine) {
        StopRoutine(checkDisplayPopupRoutine);
    }
    checkDisplayPopupRoutine = StartRoutine(std::move(routine));
}

void ExploreARUI::OnCarDisplayed()
{
    const bool dontDisplay = CheckDontDisplayAnymore();
    if (dontDisplay || CheckARHasBeenUsed()) {
        engine::Log::Info(std::string("[ExploreARUI] Don't need to display Explore AR UI : ")
            + (dontDisplay ? "Don't display anymore is set" : "AR has already been used"));
        return;
    }
    lastCarDisplayTime = Now();
    Restart(ProposalRoutine());
}

// Missing references do not block the proposal: without an app manager or a switch button that
// condition counts as met. The button must be active together with its parents.
bool ExploreARUI::ScreenFree() const
{
    auto* app = AppManager::instance();
    const bool noPrompt = !app || app->popupDisplayed.empty();
    auto* button = arSwitchButton.Get();
    return noPrompt && (!button || button->ActiveInHierarchy()) && !MainShown(chooseCarUI) && !MainShown(chooseVersionUI);
}

engine::Routine ExploreARUI::ProposalRoutine()
{
    // With one-second polls the delay ends between 20 s and roughly 21 s after the car was
    // displayed.
    while (Now() - lastCarDisplayTime < ProposalDelay) {
        co_await engine::Seconds { 1.0f };
    }
    // Only one prompt at a time, and none over the catalogue: the proposal waits for a free screen.
    while (!ScreenFree()) {
        // AR may have been used since the car was displayed, which makes the proposal pointless.
        if (CheckARHasBeenUsed()) {
            co_return;
        }
        co_await engine::Seconds { 1.0f };
    }
    ShowARAvailable();
}

void ExploreARUI::OnAppModeChanged(AppUIManager::AppARMode newMode)
{
    if (newMode != AppUIManager::CarDisplayAR) {
        HideARProblem();
        HideARAvailable();
        return;
    }
    HideARAvailable();
    // Recorded on every entry into AR, so later car displays no longer schedule the proposal.
    SetARHasBeenUsed();
    arActivationTime = Now();
    Restart(ProblemRoutine());
}

bool ExploreARUI::PlaneTracked() const
{
    auto* planes = arPlaneManager.Get();
    return planes && planes->TrackableCount() > 0;
}

engine::Routine ExploreARUI::ProblemRoutine()
{
    while (Now() - arActivationTime < ProblemDelay) {
        co_await engine::Seconds { 1.0f };
    }
    // A floor already tracked when the delay ends means there is no problem to report.
    if (PlaneTracked()) {
        co_return;
    }
    ShowARProblem();
    // Read afresh at each poll, because a mode change can hide the report while the routine
    // sleeps.
    auto shown = [this] {
        auto* report = rollbackToExploreARUI.Get();
        return report && report->ActiveSelf();
    };
    while (shown() && !PlaneTracked()) {
        co_await engine::Seconds { 1.0f };
    }
    // If something else hid the report, the slot was given back at that moment and nothing is left
    // to undo.
    if (shown()) {
        HideARProblem();
    }
}
