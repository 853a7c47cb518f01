/*
 * Checks when the AR prompts appear and when the car view offers its AR button. For the prompts, a
 * displayed car or a mode change starts a timed watch, and the tests advance the fake clock to
 * just before and just after each limit. The prompts share one slot, the application's
 * popupDisplayed name, with the tutorials and other popups, so most checks read both the prompt's
 * object and that name. The button's rule is tested on a separate scene, where its inputs are
 * changed and the button is read a frame later.
 */
#include "../AppManagement/AppManagerFixture.h"
#include "../Interaction/SimulatedFloor.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppUIManager.h"
#include "UI/ActivateARButton.h"
#include "UI/ChooseCarUI.h"
#include "UI/ExploreARUI.h"
#include "UI/FrameUI.h"
#include "UI/RadialMenu.h"
#include "UI/TutoManager.h"
#include "UI/TutoPopup.h"

#include "engine/ar/ARDevice.h"
#include "engine/ar/ARPlaneManager.h"
#include "engine/core/DisplayOutputs.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Switch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// The controller, the catalogue, the AR switch and the AR prompts with
// their tutorial manager, on the fake clock.
struct ExploreARUITest : AppManagerFixture {
    SimulatedFloor session { d };
    AppUIManager* ui { nullptr };
    ChooseCarUI* catalogue { nullptr };
    engine::ARPlaneManager* planes { nullptr };
    engine::ui::Switch* modeSwitch { nullptr };
    // Counts the switch's change events, so a test can tell a silent change from one that raises
    // the event.
    int switchEvents { 0 };
    TutoManager* tutorials { nullptr };
    TutoPopup* tutorial { nullptr };
    ExploreARUI* prompts { nullptr };
    engine::SceneObject* proposal { nullptr };
    engine::SceneObject* problem { nullptr };

    ExploreARUITest()
    {
        // Captured because some tests look for a log line, while the echo is turned off to keep
        // the test output short.
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        d.world.CreateObject("Analytics").AddComponent<Analytics>();
        auto& host = d.world.CreateObject("Showroom");
        host.SetActive(false);
        ui = &host.AddComponent<AppUIManager>();
        host.SetActive(true);

        auto& catalogueObject = d.world.CreateObject("Catalogue");
        catalogue = &catalogueObject.AddComponent<ChooseCarUI>();
        catalogue->mainUI = &catalogueObject.CreateChild("Main");
        // An inactive main object is how the catalogue counts as closed. Left active, it would
        // hold back the proposal in each test.
        catalogue->mainUI->SetActive(false);

        planes = &d.world.CreateObject("Planes").AddComponent<engine::ARPlaneManager>();
        auto& switchObject = d.world.CreateObject("ARSwitch");
        modeSwitch = &switchObject.AddComponent<engine::ui::Switch>();
        modeSwitch->onValueChanged.Add([this](bool) { ++switchEvents; });

        auto& tutorialObject = d.world.CreateObject("Tutorials");
        tutorialObject.SetActive(false);
        tutorials = &tutorialObject.AddComponent<TutoManager>();
        tutorial = &d.world.CreateObject("Floor").AddComponent<TutoPopup>();
        // No waiting time of its own, so the tutorial does not shift the timings under test.
        tutorial->delay = 0.0f;
        tutorials->arTutoPopups = { tutorial };
        tutorialObject.SetActive(true);

        auto& promptObject = d.world.CreateObject("Prompts");
        // Inactive until its references are set, so that the component first wakes with the
        // switch, the catalogue, the plane manager and both prompt objects in place.
        promptObject.SetActive(false);
        prompts = &promptObject.AddComponent<ExploreARUI>();
        prompts->tutoManager = tutorials;
        prompts->modeSwitch = modeSwitch;
        prompts->appUIManager = ui;
        prompts->chooseCarUI = catalogue;
        prompts->arPlaneManager = planes;
        proposal = &promptObject.CreateChild("Propose");
        problem = &promptObject.CreateChild("Problem");
        prompts->proposeToExploreARUI = proposal;
        prompts->rollbackToExploreARUI = problem;
        // The same object that carries the mode switch. Hiding it is one of the ways in which a
        // test makes the proposal wait.
        prompts->arSwitchButton = &switchObject;
        promptObject.SetActive(true);
        d.Step();
    }

    void AddFloor() { session.FindFloor(*planes); }
    // Calls the mode notification directly instead of assigning ui->mode, so the prompts react to
    // the notification alone.
    void EnterAR() { ui->onAppModeChanged(AppUIManager::CarDisplayAR); }
};

// The two steps bracket the limit: 19.5 s is still too early, and one more second makes 20.5 s.
TEST_F(ExploreARUITest, StartHidesBothPromptsAndProposalComesTwentySecondsAfterACarShows)
{
    EXPECT_FALSE(proposal->ActiveSelf() || problem->ActiveSelf()) << "both prompts start hidden";
    ui->onCarDisplayed();
    d.StepSeconds(19.5f);
    EXPECT_FALSE(proposal->ActiveSelf()) << "no proposal before 20 s";
    d.StepSeconds(1.0f);
    EXPECT_TRUE(proposal->ActiveSelf()) << "the proposal shows 20 s after the car";
    EXPECT_EQ(app->popupDisplayed, ExploreARUI::ARAvailablePopupName) << "the proposal holds the prompt slot";
}

// One reason for the screen to be busy, with the action that causes it and the one that ends it.
// They are plain function pointers, so the lambdas cannot capture and get the fixture as their
// argument.
struct BusyCase {
    const char* what;
    void (*occupy)(ExploreARUITest&);
    void (*release)(ExploreARUITest&);
};

// The wait is tested well past the 20 s mark, which shows that the proposal is postponed and not
// dropped when its time comes on a busy screen.
TEST_F(ExploreARUITest, ProposalWaitsForAFreeScreenCheckingEverySecond)
{
    const BusyCase cases[] = {
        { "another prompt up", [](ExploreARUITest& t) { t.app->popupDisplayed = "DiscoverMore"; }, [](ExploreARUITest& t) { t.app->popupDisplayed.clear(); } },
        { "the catalogue open", [](ExploreARUITest& t) { t.catalogue->mainUI->SetActive(true); }, [](ExploreARUITest& t) { t.catalogue->mainUI->SetActive(false); } },
        { "the AR switch hidden", [](ExploreARUITest& t) { t.modeSwitch->Owner().SetActive(false); }, [](ExploreARUITest& t) { t.modeSwitch->Owner().SetActive(true); } },
    };
    for (const auto& c : cases) {
        // Takes down the proposal that the previous round ended with and frees its slot. Otherwise
        // it would still be up when the next round expects it to wait.
        prompts->HideARAvailable();
        c.occupy(*this);
        ui->onCarDisplayed();
        d.StepSeconds(25.0f);
        EXPECT_FALSE(proposal->ActiveSelf()) << c.what << ": the proposal waits";
        c.release(*this);
        // Just over one checking period, so at least one check falls after the release wherever
        // the release fell between two checks.
        d.StepSeconds(1.1f);
        EXPECT_TRUE(proposal->ActiveSelf()) << c.what << ": the proposal shows within a second of the screen coming free";
    }
}

// The last row stores 2 in a flag and still expects the proposal, so the code must compare with 1
// and not merely test for a value other than zero.
TEST_F(ExploreARUITest, StoredFlagsStopTheProposalOnlyWhenExactlyOne)
{
    struct Case {
        const char* key;
        int value;
        bool proposed;
    };
    const Case cases[] = {
        { ExploreARUI::DontDisplayAnymorePref, 1, false },
        { ExploreARUI::ARHasBeenUsedPref, 1, false },
        { ExploreARUI::ARHasBeenUsedPref, 2, true },
    };
    for (const auto& c : cases) {
        // A flag left from the row before would stop the proposal too, so each row starts with
        // empty preferences.
        Prefs().DeleteAll();
        prompts->HideARAvailable();
        Prefs().SetInt(c.key, c.value);
        ui->onCarDisplayed();
        d.StepSeconds(21.0f);
        EXPECT_EQ(proposal->ActiveSelf(), c.proposed) << c.key << " = " << c.value;
    }
    // The log is captured over the whole test, so this finds the line written during the first
    // row.
    EXPECT_TRUE(Logged("[ExploreARUI] Don't need to display Explore AR UI : Don't display anymore is set")) << "a stopped proposal says why";
}

TEST_F(ExploreARUITest, NeverAskAgainIsStoredAndHidesTheProposal)
{
    // Shown directly, without the 20 s wait, because only the answer to the prompt matters here.
    prompts->ShowARAvailable();
    prompts->DontDisplayAnymore();
    EXPECT_EQ(Prefs().GetInt(ExploreARUI::DontDisplayAnymorePref), 1) << "the choice survives restarts";
    EXPECT_FALSE(proposal->ActiveSelf()) << "the proposal goes";
    EXPECT_TRUE(app->popupDisplayed.empty()) << "and frees the prompt slot";
}

// Follows both watches on one clock. AR is entered 10 s after the car, so the proposal's mark
// falls 10 s into AR and the report's mark 40 s after the car.
TEST_F(ExploreARUITest, EnteringARReplacesTheProposalAndReportsAProblemAfterThirtySecondsWithoutFloor)
{
    ui->onCarDisplayed();
    d.StepSeconds(10.0f);
    EnterAR();
    EXPECT_EQ(Prefs().GetInt(ExploreARUI::ARHasBeenUsedPref), 1) << "entering AR is remembered";
    // Now 25 s after the car, past the proposal's mark, but only 15 s into AR.
    d.StepSeconds(15.0f);
    EXPECT_FALSE(proposal->ActiveSelf()) << "the proposal never shows for a car once AR was entered";
    // Brings the time in AR to 29.5 s, and the next step to 30.5 s, on either side of the limit.
    d.StepSeconds(14.5f);
    EXPECT_FALSE(problem->ActiveSelf()) << "no report before 30 s in AR";
    d.StepSeconds(1.0f);
    EXPECT_TRUE(problem->ActiveSelf()) << "30 s without a floor brings the report";
    EXPECT_EQ(app->popupDisplayed, ExploreARUI::ARProblemPopupName) << "the report holds the prompt slot";

    AddFloor();
    // The watch goes on checking each second after the report is up, so slightly more than a
    // second is enough for it to see the floor.
    d.StepSeconds(1.1f);
    EXPECT_FALSE(problem->ActiveSelf()) << "a floor found withdraws the report within a second";
    EXPECT_TRUE(app->popupDisplayed.empty()) << "and frees the prompt slot";
}

TEST_F(ExploreARUITest, FloorFoundWithinThirtySecondsBringsNoReport)
{
    EnterAR();
    d.StepSeconds(5.0f);
    AddFloor();
    // Ends 45 s after entering AR, well past the mark at which the report would have come.
    d.StepSeconds(40.0f);
    EXPECT_FALSE(problem->ActiveSelf()) << "no report when a floor was found in time";
}

// Leaving AR hides what is up but does not stop the watch, whose time still counts from the entry:
// 10 s in AR and 21 s after it pass the 30 s mark.
TEST_F(ExploreARUITest, LeavingARHidesTheReportsButTheProblemWatchRunsOn)
{
    EnterAR();
    d.StepSeconds(10.0f);
    ui->onAppModeChanged(AppUIManager::CarDisplay3D);
    EXPECT_FALSE(problem->ActiveSelf() || proposal->ActiveSelf()) << "leaving AR hides both prompts";
    d.StepSeconds(21.0f);
    EXPECT_TRUE(problem->ActiveSelf()) << "the watch still reaches its 30 s mark when no floor was ever found";
}

// Sets up by hand the state of an AR session with its tutorial up and the report over it, then
// checks that one call undoes all of it.
TEST_F(ExploreARUITest, BackTo3dReturnsToTheStudioQuietlyAndClosesTheTutorials)
{
    ui->mode = AppUIManager::CarDisplayAR;
    // Set silently here as well, so the event count checked at the end belongs to BackTo3d alone.
    modeSwitch->SetIsOnWithoutNotify(true);
    tutorial->ShowInstantaneous();
    // The tutorial holds the slot before the report covers it. BackTo3d must therefore clear the
    // slot for both: hiding the report alone could hand it back to the tutorial.
    app->popupDisplayed = TutoManager::ARPopupName;
    prompts->ShowARProblem();
    prompts->BackTo3d();
    EXPECT_EQ(ui->mode, AppUIManager::CarDisplay3D) << "back in the 3D studio";
    EXPECT_FALSE(problem->ActiveSelf()) << "the mode change hides the report";
    EXPECT_FALSE(modeSwitch->IsOn()) << "the switch shows 3D";
    EXPECT_EQ(switchEvents, 0) << "set without raising its event, which would change the mode again";
    EXPECT_FALSE(tutorial->Owner().ActiveSelf()) << "the AR tutorial is closed";
    EXPECT_TRUE(app->popupDisplayed.empty()) << "nothing holds the prompt slot";
    const bool logged = std::any_of(analytics->events.begin(), analytics->events.end(), [](const auto& e) { return e.name == "BackTo3D"; });
    EXPECT_TRUE(logged) << "the way back is logged to analytics";
}

// The slot holds a single name, so the report overwrites the tutorial's. Hiding the report must
// put that name back, but only if the tutorial is still up.
TEST_F(ExploreARUITest, ProblemReportGivesThePromptSlotBackToTheTutorialItCovered)
{
    tutorials->LaunchARTutoPopups();
    d.StepSeconds(1.0f);
    // Stops the test if the tutorial is not up, since there would be nothing to give the slot back
    // to.
    ASSERT_TRUE(tutorial->Owner().ActiveSelf()) << "the AR tutorial waits for a floor";
    prompts->ShowARProblem();
    EXPECT_EQ(app->popupDisplayed, ExploreARUI::ARProblemPopupName) << "the report takes the slot";
    prompts->HideARProblem();
    EXPECT_EQ(app->popupDisplayed, TutoManager::ARPopupName) << "and gives it back, so other prompts still wait for the tutorial";

    prompts->ShowARProblem();
    // The tutorial goes while the report holds the slot, so a name remembered earlier is out of
    // date when the report is hidden.
    tutorial->HideInstantaneous();
    prompts->HideARProblem();
    EXPECT_TRUE(app->popupDisplayed.empty()) << "a tutorial gone meanwhile gets nothing back";
}

// The car view's AR button rule: the view, its button, the wheel with its
// close button, and one side panel.
struct ActivateARButtonTest : AppManagerFixture {
    AppUIManager* ui { nullptr };
    ActivateARButton* rule { nullptr };
    engine::SceneObject* button { nullptr };
    engine::SceneObject* wheelClose { nullptr };
    engine::SceneObject* panelMain { nullptr };

    // Called by each test instead of a constructor, because the device's availability differs
    // between tests and must be set before the rule exists and starts its check.
    void Build(engine::ARAvailability availability)
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        engine::ARDevice::Of(d.world).availability = availability;
        auto& host = d.world.CreateObject("Showroom");
        host.SetActive(false);
        ui = &host.AddComponent<AppUIManager>();
        host.SetActive(true);

        auto& view = d.world.CreateObject("CarDisplay");
        // The rule sits on the parent view and not on the button, so switching the button off does
        // not switch off the rule that has to bring it back.
        button = &view.CreateChild("ARButton");
        auto& wheelObject = view.CreateChild("Wheel");
        auto& wheel = wheelObject.AddComponent<RadialMenu>();
        wheelClose = &wheelObject.CreateChild("Close");
        wheel.closeButton = &wheelClose->AddComponent<engine::ui::Button>();
        // The close button's active state tells whether the wheel is open, so the scene starts
        // with the wheel closed.
        wheelClose->SetActive(false);
        auto& panelObject = view.CreateChild("Panel");
        auto& panel = panelObject.AddComponent<FrameUI>();
        panelMain = &panelObject.CreateChild("Main");
        panel.mainUI = panelMain;
        // In the same way, an active main object means an open panel.
        panelMain->SetActive(false);

        // Added to an active object, unlike the prompts above, so its references must be set
        // before the first frame runs.
        rule = &view.AddComponent<ActivateARButton>();
        rule->mainUI = button;
        rule->radialMenu = &wheel;
        rule->frames = { &panel };
    }
};

struct AvailabilityCase {
    engine::ARAvailability availability;
    bool allowed;
    const char* logLine;
};

// Adds the parameter interface to the existing fixture, so the parameterised test uses the same
// Build as the others.
struct ActivateARButtonAvailabilityTest : ActivateARButtonTest, ::testing::WithParamInterface<AvailabilityCase> { };

// The button's first appearance depends on the check having ended. An unsupported device therefore
// shows the button too, and differs only in arAllowed and in the log line.
TEST_P(ActivateARButtonAvailabilityTest, CheckEndsWithItsAnswerAndTheButtonWaitsForIt)
{
    const auto& c = GetParam();
    Build(c.availability);
    // A single frame is too short for the check to end, so the button can be seen in its waiting
    // state.
    d.Step();
    EXPECT_FALSE(button->ActiveSelf()) << "the button hides while the check runs";
    d.StepSeconds(1.0f);
    EXPECT_TRUE(rule->isInitDone) << "the check finishes";
    EXPECT_EQ(rule->arAllowed, c.allowed) << "and records whether AR is supported";
    EXPECT_TRUE(button->ActiveSelf()) << "the rule rests on the check's end, not its answer";
    EXPECT_TRUE(Logged(c.logLine)) << "the answer is logged";
}

INSTANTIATE_TEST_SUITE_P(Answers, ActivateARButtonAvailabilityTest,
    ::testing::Values(AvailabilityCase { engine::ARAvailability::Supported, true, "Check AR : supported" },
        AvailabilityCase { engine::ARAvailability::Unsupported, false, "Check AR : unsupported" }));

TEST_F(ActivateARButtonTest, ButtonHidesUnderPanelsAnOpenWheelAndOutsideStudioAndAR)
{
    Build(engine::ARAvailability::Supported);
    // Lets the availability check finish. Until then the button is hidden whatever the other
    // inputs are, and the rows that expect it would fail.
    d.StepSeconds(1.0f);
    struct Case {
        const char* what;
        AppUIManager::AppARMode mode;
        bool wheelOpen;
        bool panelOpen;
        bool shown;
    };
    const Case cases[] = {
        { "3D studio", AppUIManager::CarDisplay3D, false, false, true },
        { "AR", AppUIManager::CarDisplayAR, false, false, true },
        { "driving", AppUIManager::CarDriving, false, false, false },
        { "relay", AppUIManager::RelayMR, false, false, false },
        { "wheel open", AppUIManager::CarDisplay3D, true, false, false },
        { "side panel open", AppUIManager::CarDisplay3D, false, true, false },
    };
    // All rows share one scene. Each sets the mode, the wheel and the panel anew, so nothing
    // carries over from the row before, and one frame is enough for the rule to follow.
    for (const auto& c : cases) {
        ui->mode = c.mode;
        wheelClose->SetActive(c.wheelOpen);
        panelMain->SetActive(c.panelOpen);
        d.Step();
        EXPECT_EQ(button->ActiveSelf(), c.shown) << c.what;
    }
}

// The mode stays in the 3D studio with nothing open, a state that shows the button, so the second
// display is the only reason for hiding it.
TEST_F(ActivateARButtonTest, ButtonHidesWhileASecondDisplayIsConnected)
{
    Build(engine::ARAvailability::Supported);
    d.StepSeconds(1.0f);
    ui->mode = AppUIManager::CarDisplay3D;
    auto& displays = engine::DisplayOutputs::Of(d.world);
    displays.Plug(d.world, { 1920, 1080 });
    d.Step();
    EXPECT_FALSE(button->ActiveSelf()) << "the external display takes the AR entry's place";
    // Index 1 is the display plugged in above.
    displays.Unplug(1);
    d.Step();
    EXPECT_TRUE(button->ActiveSelf()) << "unplugged, the AR entry comes back";
}

}
