/*
 * Runs the settings screen against real managers and a data folder on disk, and checks what its
 * switches store, when the app restarts and which screen shows next. Each SettingsRun stands for
 * one start of the app, so two runs on one folder show what survives between starts. Taps go
 * through the UI to the handlers of SettingsUI, which write to AppManager; the tests read the
 * result from there and from counters for restarts and catalogue shows. The restart is delayed, so
 * a test has to step past two seconds before it can say that none came.
 */
#include "UI/ChooseCarUI.h"
#include "UI/LanguageUI.h"
#include "UI/LegalsUI.h"
#include "UI/SettingsUI.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"

#include "engine/core/Scene.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Switch.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiQuery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

using namespace engine;

namespace {

namespace fs = std::filesystem;

// One start of the showroom on a data folder: the managers, a bare
// catalogue, and the settings screen wired to its switches, the legal notice
// and the language screen as the showroom scene wires them. The settings
// screen starts hidden; scene 0 counts the app's restarts.
struct SettingsRun {
    // The data folder and the services go in before the managers that use them are created.
    // Callbacks keep `this`, so a run must stay where it was built and cannot be copied or moved.
    explicit SettingsRun(const fs::path& dataFolder, bool devBuild = false)
    {
        d.world.SetDataFolder(dataFolder);
        d.world.SetService<DeviceLocale>(std::make_shared<ScriptedDeviceLocale>());
        d.world.SetService<AnalyticsSink>(analytics);
        // The scene's builder only counts, so a restart shows up as a number and does not build a
        // second showroom.
        d.world.Scenes().Register(0, "Showroom", [this](Scene&) { ++restarts; });
        app = &d.world.CreateObject("AppManager").AddComponent<AppManager>();
        app->isDevBuild = devBuild;
        d.world.CreateObject("Analytics").AddComponent<Analytics>();
        d.world.CreateObject("Showroom").AddComponent<AppUIManager>();

        auto& canvas = d.world.CreateObject("Canvas");
        canvas.AddComponent<ui::Canvas>();
        d.world.CreateObject("EventSystem").AddComponent<ui::EventSystem>();

        auto& catalogueObject = ui::RectTransform::Create(canvas, "Catalogue").Owner();
        catalogue = &catalogueObject.AddComponent<ChooseCarUI>();
        catalogue->mainUI = &ui::RectTransform::Create(catalogueObject, "Main").Owner();
        catalogue->onShow.Add([this] { ++catalogueShows; });

        auto& object = ui::RectTransform::Create(canvas, "Settings").Owner();
        // Hidden before the component goes on, so the wiring below is complete by the time Open
        // shows the screen.
        object.SetActive(false);
        settings = &object.AddComponent<SettingsUI>();
        settings->depthValueUI = &Switch(object, "Depth", &SettingsUI::DepthChanged);
        settings->musicValueUI = &Switch(object, "Music", &SettingsUI::MusicChanged);
        auto& staging = Switch(object, "Staging", &SettingsUI::UseStagingChanged);
        settings->stagingConfigsToggleSwitch = &staging;
        settings->stagingConfigsToggleObject = &staging.Owner();
        settings->chooseCarUI = catalogue;

        auto& legalsObject = ui::RectTransform::Create(canvas, "Legals").Owner();
        legalsObject.SetActive(false);
        legals = &legalsObject.AddComponent<LegalsUI>();
        legals->settingsUI = &object;
        settings->legalNoticies = legals;

        auto& languagesObject = ui::RectTransform::Create(canvas, "Languages").Owner();
        languagesObject.SetActive(false);
        languages = &languagesObject.AddComponent<LanguageUI>();
        languages->settingsUI = settings;
        settings->languagesUI = languages;
        // The managers get their first frame while the settings are still hidden, so a test can
        // change stored values before calling Open.
        d.Step();
    }

    // The handler's type takes a bool, which picks the bool form of DepthChanged over the one
    // taking an index. `settings` is read when the switch changes, not when it is wired. The rect
    // gets a size so that a tap has an area to hit.
    ui::Switch& Switch(SceneObject& parent, const std::string& name, void (SettingsUI::*handler)(bool))
    {
        auto& rect = ui::RectTransform::Create(parent, name);
        rect.SetSizeDelta({ 120.0f, 60.0f });
        rect.Owner().AddComponent<ui::Image>();
        auto& control = rect.Owner().AddComponent<ui::Switch>();
        control.onValueChanged.Add([this, handler](bool on) { (settings->*handler)(on); });
        return control;
    }

    // Shows the screen as the showroom would, by activating its object, then gives it one frame to
    // take up the stored values.
    void Open()
    {
        settings->Owner().SetActive(true);
        d.Step();
    }
    bool Tap(const std::string& name) { return ui::UiQuery::Click(d.world, "Canvas/Settings/" + name); }
    // Counts the reports named "Settings" since the run began, leaving out events of other names.
    int SettingsEvents() const
    {
        return static_cast<int>(std::count_if(analytics->events.begin(), analytics->events.end(), [](const AnalyticsEvent& e) { return e.name == "Settings"; }));
    }

    TestDriver d;
    // Initialised before the constructor body, which hands it to the world as the analytics
    // service. The run and the world share it, so the events stay readable here.
    std::shared_ptr<AnalyticsRecorder> analytics { std::make_shared<AnalyticsRecorder>() };
    AppManager* app { nullptr };
    ChooseCarUI* catalogue { nullptr };
    SettingsUI* settings { nullptr };
    LegalsUI* legals { nullptr };
    LanguageUI* languages { nullptr };
    int restarts { 0 };
    int catalogueShows { 0 };
};

class SettingsUITest : public testing::Test {
protected:
    // The random suffix gives each test its own folder, so settings stored by one test, or by
    // another process running at the same time, do not show up here.
    void SetUp() override
    {
        std::random_device random;
        folder = fs::temp_directory_path() / ("vordi-settings-" + std::to_string(random()));
        fs::create_directories(folder);
    }
    // The runs are locals of the test body and are gone by now. With an error code, a folder that
    // cannot be removed does not throw and fail the test.
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(folder, ec);
    }

    fs::path folder;
};

}

// What one run's switches store, the next run on the same data folder shows;
// showing it stores nothing and restarts nothing.
TEST_F(SettingsUITest, SwitchesStoreTheirSettingsAndTheNextRunShowsThemSilently)
{
    {
        // A development build, since the staging switch has to be visible to take a tap. Depth is
        // left alone in this run because changing it would restart the app.
        SettingsRun first(folder, true);
        first.Open();
        EXPECT_FALSE(first.settings->depthValueUI->IsOn()) << "depth occlusion is off by default";
        EXPECT_TRUE(first.settings->musicValueUI->IsOn()) << "music is on by default";
        EXPECT_FALSE(first.settings->stagingConfigsToggleSwitch->IsOn()) << "staging offers are off by default";
        ASSERT_TRUE(first.Tap("Music")) << "the music switch takes the tap";
        ASSERT_TRUE(first.Tap("Staging")) << "the staging switch takes the tap";
        EXPECT_TRUE(first.settings->forceUpdateCars) << "the staging switch changes the catalogue's offers";
        EXPECT_FALSE(first.app->IsMusicActivated()) << "music off is stored at once";
        EXPECT_TRUE(first.app->UseStageConfigs()) << "staging offers on are stored at once";
        // Three seconds is past the two-second restart delay, so a restart set off by either
        // switch would have been counted.
        first.d.StepSeconds(3.0f);
        EXPECT_EQ(first.restarts, 0) << "music and staging do not restart the app";
        first.settings->Close();
        EXPECT_EQ(first.catalogueShows, 1) << "closing shows the catalogue";
        EXPECT_FALSE(first.settings->forceUpdateCars) << "the rebuild is asked once";
        EXPECT_FALSE(first.settings->Owner().ActiveSelf()) << "the screen is hidden";
    }
    {
        SettingsRun second(folder, true);
        // Stored straight through the manager, without the switch. Depth is off by default, so
        // opening the screen now has to turn its switch on, and the checks below show that doing
        // so does not count as a user's change.
        second.app->SetDepthActivated(true);
        second.Open();
        EXPECT_TRUE(second.settings->depthValueUI->IsOn()) << "the stored depth setting shows";
        EXPECT_FALSE(second.settings->musicValueUI->IsOn()) << "the first run's music off shows";
        EXPECT_TRUE(second.settings->stagingConfigsToggleSwitch->IsOn()) << "the first run's staging setting shows";
        EXPECT_FALSE(second.settings->depthValueUI->IsAnimating()) << "stored values show without animation";
        second.d.StepSeconds(3.0f);
        EXPECT_EQ(second.restarts, 0) << "showing the stored depth setting does not restart the app";
        EXPECT_FALSE(second.settings->forceUpdateCars) << "showing the stored staging setting does not rebuild the catalogue";
        EXPECT_TRUE(second.app->IsDepthActivated() && !second.app->IsMusicActivated()) << "showing stored nothing";
    }
}

TEST_F(SettingsUITest, TheDepthSwitchRestartsTheAppTwoSecondsLaterEitherWay)
{
    for (bool stored : { false, true }) {
        SCOPED_TRACE(stored ? "from on" : "from off");
        // Each pass has its own subfolder, so the setting stored by one does not reach the other.
        SettingsRun run(folder / (stored ? "on" : "off"));
        run.app->SetDepthActivated(stored);
        run.Open();
        ASSERT_TRUE(run.Tap("Depth")) << "the depth switch takes the tap";
        EXPECT_EQ(run.app->IsDepthActivated(), !stored) << "the new setting is stored before the restart";
        // The steps stop at 1.5 s and 2.5 s, one on each side of the two-second delay.
        run.d.StepSeconds(1.5f);
        EXPECT_EQ(run.restarts, 0) << "the restart waits for the AR subsystems";
        run.d.StepSeconds(1.0f);
        EXPECT_EQ(run.restarts, 1) << "the first scene is loaded again";
    }
}

TEST_F(SettingsUITest, TheIndexFormOfTheDepthHandlerIsOnForOneOnly)
{
    SettingsRun run(folder);
    // The order matters: 1 turns depth on, so 0 has something to turn off. Then 2 and -1 start
    // from off and would turn it on if the handler took every non-zero index as on. No frame is
    // stepped, so no delayed restart comes due.
    for (int index : { 1, 0, 2, -1 }) {
        run.settings->DepthChanged(index);
        EXPECT_EQ(run.app->IsDepthActivated(), index == 1) << "index " << index;
    }
}

TEST_F(SettingsUITest, TheStagingSwitchShowsInDevelopmentBuildsOnly)
{
    for (bool devBuild : { false, true }) {
        SettingsRun run(folder / (devBuild ? "dev" : "release"), devBuild);
        // The report is sent on opening, so the count of one also shows that building the hidden
        // screen sent none.
        run.Open();
        EXPECT_EQ(run.settings->stagingConfigsToggleObject->ActiveSelf(), devBuild) << (devBuild ? "development build" : "release build");
        EXPECT_EQ(run.SettingsEvents(), 1) << "opening the screen is reported once";
    }
}

// The language screen and the legal notice open in place of the settings, in
// their later form, and close back to them.
TEST_F(SettingsUITest, TheLanguageAndLegalScreensOpenInPlaceOfTheSettingsAndComeBack)
{
    SettingsRun run(folder);
    run.Open();
    run.settings->OpenLanguages();
    run.d.Step();
    EXPECT_TRUE(run.languages->Owner().ActiveSelf()) << "the language screen opens";
    EXPECT_FALSE(run.settings->Owner().ActiveSelf()) << "in place of the settings";
    run.languages->Close();
    run.d.Step();
    EXPECT_TRUE(run.settings->Owner().ActiveSelf()) << "closing it comes back to the settings";

    run.settings->OpenLegals();
    run.d.Step();
    EXPECT_TRUE(run.legals->Owner().ActiveSelf()) << "the legal notice opens";
    EXPECT_FALSE(run.legals->isFromInit) << "in its later form, which closes back rather than starting the showroom";
    // One press must close one screen. The settings come back as the notice closes, so they could
    // take the same press and close as well; the check that they are still active rules that out.
    run.d.PressKey(Key::Escape);
    EXPECT_FALSE(run.legals->Owner().ActiveSelf()) << "the back key closes the notice";
    EXPECT_TRUE(run.settings->Owner().ActiveSelf()) << "and only the notice";
    EXPECT_EQ(run.catalogueShows, 0) << "the catalogue is not shown yet";

    run.d.PressKey(Key::Escape);
    EXPECT_FALSE(run.settings->Owner().ActiveSelf()) << "the back key then closes the settings";
    EXPECT_EQ(run.catalogueShows, 1) << "onto the catalogue";
}
