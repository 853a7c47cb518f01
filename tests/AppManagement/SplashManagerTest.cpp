/*
 * Runs the build's first scene against scripted permission, settings, quit, link and analytics
 * services, and follows it to the showroom or to the help panel. A test sets what the services
 * will answer, boots scene 0, then answers the camera request or steps frames, and reads the
 * outcome from the active scene and the recorded events. Two conditions must both hold before the
 * showroom loads, a granted permission and a splash animation in its Wait state, and the tests let
 * them arrive in either order.
 */
#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/ProcessDeepLink.h"
#include "AppManagement/SplashManager.h"
#include "Scenes/Scenes.h"

#include "engine/anim/Animator.h"
#include "engine/platform/AppQuit.h"
#include "engine/platform/AppSettingsPage.h"
#include "engine/platform/DeepLinks.h"
#include "engine/platform/Permissions.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/UiQuery.h"

#include <gtest/gtest.h>

namespace {

using Result = engine::ScriptedPermissions::Result;

// The build's first scene with scripted platform services.
struct SplashFixture : ::testing::Test {
    // The fixture and the world share each service, so a test can script and read the very object
    // the scene uses.
    engine::TestDriver d;
    std::shared_ptr<engine::ScriptedPermissions> permissions { std::make_shared<engine::ScriptedPermissions>() };
    std::shared_ptr<engine::ScriptedAppSettingsPage> settings { std::make_shared<engine::ScriptedAppSettingsPage>() };
    std::shared_ptr<engine::ScriptedAppQuit> quit { std::make_shared<engine::ScriptedAppQuit>() };
    std::shared_ptr<engine::DeepLinks> links { std::make_shared<engine::DeepLinks>() };
    std::shared_ptr<AnalyticsRecorder> analytics { std::make_shared<AnalyticsRecorder>() };

    // The services are in place before any scene loads, since the splash logs events and checks
    // the permission as soon as it boots.
    SplashFixture()
    {
        d.world.SetService<engine::Permissions>(permissions);
        d.world.SetService<engine::AppSettingsPage>(settings);
        d.world.SetService<engine::AppQuit>(quit);
        d.world.SetService<engine::DeepLinks>(links);
        d.world.SetService<AnalyticsSink>(analytics);
        Scenes::RegisterAll(d.world);
    }

    // Kept out of the constructor so a test can first set a held permission or a launch link.
    void Boot() { d.world.Scenes().LoadScene(0); }

    // Gives an empty name when no scene is active, so comparisons simply fail instead of reading a
    // null pointer.
    std::string SceneName() { return d.world.Scenes().ActiveScene() ? d.world.Scenes().ActiveScene()->Name() : ""; }

    // The splash's events, in order (the service's app-open event left out).
    std::vector<std::string> SplashEvents() const
    {
        std::vector<std::string> names;
        for (auto& e : analytics->events) {
            // A match at position 0 is a prefix test, so "CameraPermissionGranted" passes through
            // "Camera".
            if (e.name.rfind("StartScreen", 0) == 0 || e.name.rfind("Camera", 0) == 0 || e.name == "LaunchMainScene") {
                names.push_back(e.name);
            }
        }
        return names;
    }

    // The true makes the search include inactive objects; the panel starts hidden and would
    // otherwise not be found.
    engine::SceneObject* Help() { return d.world.FindObject("HelpAuthorization", true); }
};

}

TEST_F(SplashFixture, AHeldPermissionLoadsTheShowroomWhenTheAnimationWaits)
{
    permissions->held.insert(SplashManager::CameraPermission);
    Boot();
    EXPECT_EQ(SplashEvents(), (std::vector<std::string> { "StartScreen", "LaunchMainScene", "CameraPermissionGranted" }))
        << "the loading routine starts, and logs, before the granted event";
    ASSERT_NE(Help(), nullptr);
    EXPECT_FALSE(Help()->ActiveSelf()) << "the help panel starts hidden";

    auto* animator = d.world.FindObject("Splash")->GetComponent<engine::Animator>();
    bool waited = false;
    ASSERT_TRUE(d.StepUntil([&] {
        // Once true, the flag stays true and the animator is no longer read. That matters because
        // the animator belongs to the splash scene and the pointer must not be used after the
        // showroom has replaced it.
        waited = waited || animator->GetCurrentAnimatorStateInfo(0).IsName("Wait");
        EXPECT_TRUE(SceneName() == "Splash" || waited) << "the showroom never loads before the splash waits";
        return SceneName() == "Showroom_AR";
    }, 200)) << "the showroom loads once the splash animation is in Wait";
    EXPECT_NE(AppManager::instance(), nullptr) << "the application state survives the scene change";
    EXPECT_NE(ProcessDeepLink::Instance(), nullptr) << "so does the deep-link receiver";
    EXPECT_TRUE(permissions->Requests().empty()) << "nothing is asked when the permission is held";
}

// The order of events differs from the held case: here the answer is logged as granted before the
// loading routine starts and logs LaunchMainScene.
TEST_F(SplashFixture, APermissionGrantedOnRequestLogsGrantedFirst)
{
    Boot();
    ASSERT_EQ(permissions->Requests(), (std::vector<std::string> { "android.permission.CAMERA" }));
    d.Step(5);
    EXPECT_EQ(SceneName(), "Splash") << "the splash waits for the answer";
    permissions->AnswerNext(Result::Granted);
    // Read without a step in between, so the answer has to reach the splash and start the routine
    // within the AnswerNext call.
    EXPECT_EQ(SplashEvents(), (std::vector<std::string> { "StartScreen", "CameraPermissionGranted", "LaunchMainScene" }));
    EXPECT_TRUE(d.StepUntil([&] { return SceneName() == "Showroom_AR"; }, 200));
}

TEST_F(SplashFixture, AGrantArrivingAfterTheSplashWaitsLoadsAtOnce)
{
    Boot();
    auto* animator = d.world.FindObject("Splash")->GetComponent<engine::Animator>();
    ASSERT_TRUE(d.StepUntil([&] { return animator->GetCurrentAnimatorStateInfo(0).IsName("Wait"); }, 200)) << "the intro ends in Wait";
    // The animation has met its condition by now, so the missing answer is all that holds the load
    // back.
    EXPECT_FALSE(d.world.Scenes().IsLoadPending()) << "nothing loads before the answer";
    permissions->AnswerNext(Result::Granted);
    EXPECT_TRUE(d.world.Scenes().IsLoadPending()) << "the routine's first step already loads the showroom";
    permissions->AnswerNext(Result::Granted);
    d.Step(3);
    EXPECT_EQ(SceneName(), "Showroom_AR");
}

// Both kinds of refusal must end the same way. They run in one world, and reloading scene 0 gives
// each pass a new request and a newly hidden panel.
TEST_F(SplashFixture, ARefusalShowsTheHelpPanelWhoseButtonOpensTheSettingsAndQuits)
{
    for (Result refusal : { Result::Denied, Result::DeniedAndDontAskAgain }) {
        // Cleared for each pass, so the exact list below holds the events of one run only.
        analytics->events.clear();
        d.world.Scenes().LoadScene(0);
        permissions->AnswerNext(refusal);
        // Many frames pass so that a load or a second request started late would still be noticed.
        d.Step(120);
        EXPECT_EQ(SceneName(), "Splash") << "no scene load after a refusal";
        ASSERT_NE(Help(), nullptr);
        EXPECT_TRUE(Help()->ActiveInHierarchy()) << "the help panel shows";
        EXPECT_EQ(SplashEvents(), (std::vector<std::string> { "StartScreen", "CameraPermissionRefused" }));
        EXPECT_EQ(permissions->PendingCount(), 0u) << "nothing asks again";
    }
    ASSERT_TRUE(engine::ui::UiQuery::Click(d.world, "SplashCanvas/HelpAuthorization/SettingsButton")) << "the settings button exists";
    // A count of 1 after two refusals also shows that a refusal alone does not open the settings;
    // only the click does.
    EXPECT_EQ(settings->openCount, 1) << "the app's settings page opens";
    EXPECT_EQ(quit->quitCount, 1) << "and the app quits";
    EXPECT_EQ(SplashEvents().back(), "CameraPermissionGoToSettings");
}

TEST_F(SplashFixture, ReloadingTheFirstSceneKeepsTheStateAndRunsTheSplashAgain)
{
    permissions->held.insert(SplashManager::CameraPermission);
    // Set before booting, because the link is handled during the first start; its "h1" is stored
    // as "h1;".
    links->absoluteURL = "vordi://open?headsetID&h1";
    Boot();
    auto* app = AppManager::instance();
    ASSERT_NE(app, nullptr);
    // Serves as a marker: a newly made manager would not carry this value, even if it were found
    // at the same address.
    app->popupDisplayed = "DiscoverMore";
    ASSERT_TRUE(d.StepUntil([&] { return SceneName() == "Showroom_AR"; }, 200));

    d.world.GetLog().ClearCaptured();
    // Emptied before the reload, so the first event seen afterwards belongs to the second run of
    // the splash.
    analytics->events.clear();
    d.world.Scenes().LoadScene(0);
    d.Step();
    EXPECT_EQ(AppManager::instance(), app) << "the first manager stays";
    EXPECT_EQ(app->popupDisplayed, "DiscoverMore") << "with its state";
    EXPECT_FALSE(d.world.GetLog().Contains("[DeepLink] Args")) << "the launch link is not handled twice";
    // The stored text still holds the id once, with its closing semicolon, after both starts.
    EXPECT_EQ(d.world.GetPrefs().GetString("HeadsetID"), "h1;");
    EXPECT_EQ(SplashEvents().front(), "StartScreen") << "the splash runs again";
    EXPECT_TRUE(d.StepUntil([&] { return SceneName() == "Showroom_AR"; }, 200));
}
