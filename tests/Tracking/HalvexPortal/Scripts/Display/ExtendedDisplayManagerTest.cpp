/*
 * Drives the display manager through a stepped engine world: stored preferences choose the set-up,
 * plugging in a second display starts it, and stepping the clock lets it finish. Results are read
 * back from the captured log, the scene's root objects, the preferences and the manager's own
 * fields. Preferences and configuration files are written before the scene is loaded, so that the
 * new manager finds them. Some settings reload scene 0 and replace the manager, after which it has
 * to be fetched again through Manager().
 */
#include "Tracking/HalvexPortal/Scripts/Display/ExtendedDisplayManager.h"

#include "Scenes/ExternalDisplay.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"
#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalVariables.h"
#include "Tracking/Pose/MediaPipeManager.h"

#include "AppManagement/AttachToObjectPosition.h"

#include "engine/core/DisplayOutputs.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

namespace {

using engine::DisplayOutputs;

// Scene 0 holds what the showroom scene gives the manager: a view camera, a
// canvas for the panel, the manager with the showroom's own rig templates.
// The display hook plugs and unplugs a second display on the stepped clock.
struct ExtendedDisplayTest : ::testing::Test {
    engine::TestDriver d;

    ExtendedDisplayTest()
    {
        // Capture has to be on before the scene loads, because Count reads the captured lines and
        // would miss set-up messages logged earlier.
        d.world.GetLog().SetCapture(true);
        // The builder is registered here and run by loading, so a reload of scene 0 builds a new
        // camera, canvas and manager.
        d.world.Scenes().Register(0, "Showroom", [](engine::Scene& scene) {
            auto& view = scene.Create("ViewCamera");
            view.GetTransform().SetPosition({ 0.0f, 1.2f, -3.0f });
            auto& camera = view.AddComponent<engine::Camera>();
            auto& canvas = scene.Create("MainCanvas");
            canvas.AddComponent<engine::ui::Canvas>();
            Scenes::BuildExternalDisplay(scene, camera, canvas);
        });
    }

    // Writes straight to the preferences and leaves a running manager alone, so it is called
    // before Load.
    void Store(std::initializer_list<std::pair<const char*, int>> flags)
    {
        for (auto [key, value] : flags) {
            d.world.GetPrefs().SetInt(key, value);
        }
    }
    // Loads the scene and gives it one frame, after which the tests use the manager and its panel.
    void Load()
    {
        d.world.Scenes().LoadScene(0);
        d.Step();
    }
    void Plug() { DisplayOutputs::Of(d.world).Plug(d.world, { 640, 360 }); }
    // Displays are numbered from 0, so 1 is the one that Plug added.
    void Unplug() { DisplayOutputs::Of(d.world).Unplug(1); }
    // Dereferences the instance without a check, so a scene must be loaded first; tests that go
    // through a reload assert the instance before calling this.
    ExtendedDisplayManager& Manager() { return *ExtendedDisplayManager::instance(); }

    // Counts the lines that contain the text anywhere, over everything captured since the last
    // ClearCaptured. Totals therefore add up across connections: two set-ups in one test give 2.
    int Count(const std::string& text)
    {
        auto lines = d.world.GetLog().CapturedLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    // Looks at the root objects of the loaded scenes and compares the full name, so an object
    // nested under a parent is not counted.
    int Objects(const char* name)
    {
        int n = 0;
        for (auto* scene : d.world.Scenes().LoadedScenes()) {
            for (auto* root : scene->RootsSnapshot()) {
                n += root->Name() == name ? 1 : 0;
            }
        }
        return n;
    }
    // Plugs the display (when asked) and lets the portal set-up run to its end.
    bool SetUpPortal(bool plug = true)
    {
        if (plug) {
            Plug();
        }
        // The set-up spans several frames, so the clock is stepped well past the plugging before
        // the log is read.
        d.StepSeconds(1.5f);
        // The log is cumulative, so a test that must tell a second set-up from the first also
        // compares the count, as the replug test does with 2.
        return Count("Extended display with tracking Initialized") > 0;
    }
    // Needs a portal that is already built, because both the portal and its component are
    // dereferenced here.
    Orvalis::HalvexPortalConfig& PortalConfig() { return *Manager().portal->GetComponent<Orvalis::HalvexPortalConfig>(); }

    // Switches to mono and back, comparing the eyes with the positions the manager remembered. It
    // leaves the manager in stereo.
    void ExpectMonoToggleWorks(const char* when)
    {
        auto& m = Manager();
        ASSERT_TRUE(m.leftEyeCamera.Get() && m.rightEyeCamera.Get()) << when << ": the portal's eyes are captured";
        // If both remembered positions were equal, for example both at the centre, the checks
        // below could pass without the toggle moving anything.
        EXPECT_NE(m.initialLeftEyePosition, m.initialRightEyePosition) << when << ": the eyes stand apart in stereo";
        m.TogglehMono(true);
        EXPECT_EQ(m.leftEyeCamera->GetTransform().LocalPosition(), engine::Vec3(0.0f)) << when << ": mono puts the left eye at the centre";
        EXPECT_EQ(m.rightEyeCamera->GetTransform().LocalPosition(), engine::Vec3(0.0f)) << when << ": and the right one";
        m.TogglehMono(false);
        EXPECT_EQ(m.leftEyeCamera->GetTransform().LocalPosition(), m.initialLeftEyePosition) << when << ": stereo restores the left eye";
        EXPECT_EQ(m.rightEyeCamera->GetTransform().LocalPosition(), m.initialRightEyePosition) << when << ": and the right one";
    }
};

}

TEST_F(ExtendedDisplayTest, EachConnectionBuildsOneSetUpAndUnpluggingDestroysBothRigs)
{
    Store({ { "extendedDisplay", 1 }, { "useTracking", 1 }, { "isSideBySide", 1 } });
    Load();
    // A few frames with a single display give a wrongly eager set-up the chance to show itself.
    d.Step(3);
    EXPECT_FALSE(ExtendedDisplayManager::IsDualScreenMode()) << "one display: no dual-screen mode";
    EXPECT_EQ(Objects("TrackingRig") + Objects("HalvexPortal"), 0) << "nothing is built with one display";

    ASSERT_TRUE(SetUpPortal()) << "plugging a display in builds the portal";
    // The set-up has run over many frames by now, so a manager that started again on each of them
    // would have logged this line many times.
    EXPECT_EQ(Count("Initializing Tracking"), 1) << "one set-up for the connection, not one a frame";
    EXPECT_EQ(Objects("TrackingRig"), 1) << "one tracking rig";
    EXPECT_EQ(Objects("HalvexPortal"), 1) << "one portal rig";
    ExpectMonoToggleWorks("first connection");

    Unplug();
    d.Step(2);
    EXPECT_EQ(Objects("TrackingRig") + Objects("HalvexPortal"), 0) << "unplugging destroys both rigs";
    EXPECT_FALSE(Manager().portal.Get()) << "the manager lets go of the portal";
    // These variables belong to the world and not to the portal, so they outlive the rig; a flag
    // left set would describe a portal that no longer exists.
    EXPECT_FALSE(Orvalis::HalvexPortalVariables::Of(d.world).isInitDone) << "the gone portal's set-up flag is cleared";

    ASSERT_TRUE(SetUpPortal()) << "plugging it in again builds the portal anew";
    EXPECT_EQ(Count("Extended display with tracking Initialized"), 2) << "a second set-up for the second connection";
    EXPECT_EQ(Objects("TrackingRig"), 1) << "still one tracking rig";
    EXPECT_EQ(Objects("HalvexPortal"), 1) << "still one portal rig";
    // The new rig has new cameras, so this shows that the eyes were captured again and not kept
    // from the destroyed portal.
    ExpectMonoToggleWorks("second connection");
}

TEST_F(ExtendedDisplayTest, TheCloneSetUpIsLoggedOnceAndTheMonitorOnlyOneTurnsItsCameraOn)
{
    struct Case {
        int extended;
        const char* log;
        bool monitorOn;
    };
    // With tracking off in both cases, extendedDisplay alone decides: 0 gives the clone mode with
    // the monitor camera off, 1 the monitor-only set-up with it on.
    for (auto c : { Case { 0, "Clone display mode", false }, Case { 1, "Extended display without tracking Initialized", true } }) {
        Store({ { "extendedDisplay", c.extended }, { "useTracking", 0 } });
        Load();
        Plug();
        // Ten frames pass with the display connected, so a message repeated per frame would push
        // the count above 1.
        d.Step(10);
        EXPECT_EQ(Count(c.log), 1) << c.log << ": logged once for the connection";
        auto* monitor = Manager().cameraForExternalMonitorWithoutTracking.Get();
        ASSERT_TRUE(monitor) << "the scene has a monitor camera";
        EXPECT_EQ(monitor->ActiveSelf(), c.monitorOn) << c.log << ": the monitor camera is on exactly in the monitor-only set-up";
        EXPECT_EQ(monitor->GetComponent<engine::Camera>()->targetDisplay, 1) << "the monitor camera draws on the second display";
        EXPECT_EQ(Objects("TrackingRig") + Objects("HalvexPortal"), 0) << c.log << ": no rig is built";
        // Unplugging and clearing the log let the next case start from a count of zero; the next
        // Load then builds a manager that reads the new switches.
        Unplug();
        d.Step();
        d.world.GetLog().ClearCaptured();
    }
}

TEST_F(ExtendedDisplayTest, TheDefaultSettingsGiveTheWallTrackerAndPlanes)
{
    Store({ { "extendedDisplay", 1 }, { "useTracking", 1 } });
    Load();
    ASSERT_TRUE(SetUpPortal()) << "the portal is set up";
    auto& config = PortalConfig();
    ASSERT_TRUE(config.portalConf && config.appConf) << "both configurations were read";
    const auto& wall = config.portalConf->Wall1;
    struct Corner {
        const char* name;
        engine::Vec3 got, want;
    };
    // The wall is centred on x, so half of 1.7 gives -0.85 and 0.85. Its lower edge is at 0.8 and
    // its upper edge at 0.8 + 1 = 1.8, which makes A the lower left, B the lower right and C the
    // upper left corner.
    for (auto c : { Corner { "A", { wall.Ax, wall.Ay, wall.Az }, { -0.85f, 0.8f, 0.0f } }, Corner { "B", { wall.Bx, wall.By, wall.Bz }, { 0.85f, 0.8f, 0.0f } },
             Corner { "C", { wall.Cx, wall.Cy, wall.Cz }, { -0.85f, 1.8f, 0.0f } } }) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(c.got[k], c.want[k], 1e-6f) << "corner " << c.name << " of the 1.7 x 1 m wall 0.8 m above the floor (axis " << k << ")";
        }
    }
    ASSERT_TRUE(config.portalConf->BodyTrackers && !config.portalConf->BodyTrackers->empty()) << "the configuration has a tracker";
    EXPECT_FLOAT_EQ(config.portalConf->BodyTrackers->front().OffsetZ, -1.5f) << "tracker 0 stands 1.5 m before the screen";
    EXPECT_FLOAT_EQ(config.appConf->NearPlane, 0.01f) << "near plane";
    EXPECT_FLOAT_EQ(config.appConf->FarPlane, 30.0f) << "far plane";
    EXPECT_FALSE(config.portalConf->SideBySide) << "side-by-side as stored (off)";
    // The ground distance plus half of the 1 m height gives 1.3, so the expected vertical offset
    // is -1.3.
    const float middle = 0.8f + 0.5f;
    EXPECT_NEAR(Manager().attachPortal->Offset.y, -middle, 1e-5f) << "the portal is lowered by the screen's middle";
    EXPECT_NEAR(Manager().attachPortal->Offset.z, 1.5f, 1e-5f) << "and moved by the viewer's distance";
}

TEST_F(ExtendedDisplayTest, TheDistanceSliderShowsTheViewerDistanceAndStoresItNegated)
{
    Store({ { "extendedDisplay", 1 }, { "useTracking", 1 } });
    Load();
    ASSERT_TRUE(SetUpPortal()) << "the portal is set up";
    auto& m = Manager();
    // The tracker keeps the distance as a negative z before the screen, and the slider shows it
    // with the sign turned round.
    EXPECT_FLOAT_EQ(m.zOffset->Value(), 1.5f) << "the tracker's zPos -1.5 shows as 1.5";
    EXPECT_EQ(m.zOffsetText->GetText(), "1.50") << "its label with two decimals";
    EXPECT_FLOAT_EQ(m.headXOffset->Value(), m.mediaPipeManager->headOffset.x) << "the head-X slider shows the tracker's head offset";
    EXPECT_EQ(m.headXOffsetText->GetText(), "0.00") << "as its label does";

    // Setting the value runs the slider's handler at once: the tracker, the preference and the
    // label are checked without a step in between.
    m.zOffset->SetValue(2.0f);
    EXPECT_FLOAT_EQ(m.mediaPipeManager->zPos, -2.0f) << "moving the slider to 2 sets zPos to -2";
    EXPECT_FLOAT_EQ(d.world.GetPrefs().GetFloat("zPos", 0.0f), -2.0f) << "and stores it";
    EXPECT_EQ(m.zOffsetText->GetText(), "2.00") << "the label follows";

    // Unplugging destroys the rigs, so this value can reach the next set-up only if moving the
    // slider has stored it.
    m.headYOffset->SetValue(0.25f);
    Unplug();
    d.Step();
    ASSERT_TRUE(SetUpPortal()) << "a new set-up";
    EXPECT_FLOAT_EQ(Manager().mediaPipeManager->headOffset.y, 0.25f) << "the stored head offset comes back with the next set-up";
}

TEST_F(ExtendedDisplayTest, ScreenInputsReadCommasAndBlanks)
{
    struct Case {
        const char* text;
        std::optional<float> value;
    };
    // A comma counts as the decimal point and blanks around the number are dropped, but the whole
    // text must be a number: "1,25 m" fails on what follows it, and an empty text gives no value.
    // The expected numbers are exact in binary, so plain equality is enough.
    for (auto c : { Case { "1,25", 1.25f }, Case { " 1.25 ", 1.25f }, Case { "2", 2.0f }, Case { "-1,5", -1.5f }, Case { "", std::nullopt },
             Case { "1.2.3", std::nullopt }, Case { "abc", std::nullopt }, Case { "1,25 m", std::nullopt } }) {
        EXPECT_EQ(ExtendedDisplayManager::ParseDecimal(c.text), c.value) << "\"" << c.text << "\"";
    }
}

TEST_F(ExtendedDisplayTest, ApplyingTheScreenSettingsStoresThemOrNothing)
{
    // No display is plugged in here; the panel and its settings work without a portal.
    Load();
    auto& m = Manager();
    m.screenHeightInput->SetText("1,25");
    m.screenWidthInput->SetText(" 2 ");
    // The inputs are read one after the other, so this one fails after the height has been taken
    // over. Storing waits until all of them have been read, which keeps a half-valid panel out of
    // the preferences.
    m.screenGroundDistanceInput->SetText("metres");
    EXPECT_FALSE(m.ApplyScreenSettings()) << "an input that is not a number stops the settings";
    EXPECT_FALSE(d.world.GetPrefs().HasKey("wallHeight")) << "nothing is stored";
    EXPECT_FLOAT_EQ(m.wallHeight, 1.25f) << "the inputs before it hold their new values in memory";

    m.screenGroundDistanceInput->SetText("0.9");
    // The reference turns null when its object is destroyed, which makes the replacement visible.
    // The plain reference m must not be used after the steps below.
    engine::Ref<ExtendedDisplayManager> first(&m);
    EXPECT_TRUE(m.ApplyScreenSettings()) << "all four read";
    EXPECT_FLOAT_EQ(d.world.GetPrefs().GetFloat("wallHeight", 0.0f), 1.25f) << "height stored";
    EXPECT_FLOAT_EQ(d.world.GetPrefs().GetFloat("wallWidth", 0.0f), 2.0f) << "width stored";
    d.Step(2);
    EXPECT_FALSE(first.Get()) << "the first scene is loaded again, without the old manager";
    ASSERT_TRUE(ExtendedDisplayManager::instance()) << "and with a new one";
    EXPECT_EQ(Manager().screenHeightInput->GetText(), "1.25") << "the new panel shows the stored height with two decimals";
}

TEST_F(ExtendedDisplayTest, ResettingDeletesTheSettingsButThePortalOffsets)
{
    Store({ { "extendedDisplay", 1 }, { "useTracking", 1 } });
    Load();
    ASSERT_TRUE(SetUpPortal()) << "the portal is set up";
    auto& m = Manager();
    // A width other than the default 1.7 is needed so that the save after the reset can tell
    // restored defaults from old values.
    m.wallWidth = 2.5f;
    // The portal and tracker keys are among those checked, so the save happens while both exist.
    m.SaveData();
    auto& prefs = d.world.GetPrefs();
    for (const char* key : { "portalOffsetX", "portalOffsetY", "portalOffsetZ", "portalRotXOffset", "zPos", "wallWidth", "useTracking" }) {
        EXPECT_TRUE(prefs.HasKey(key)) << key << " is stored once a portal and a tracker exist";
    }
    m.ResetData();
    for (const char* key : { "portalOffsetX", "portalOffsetY", "portalOffsetZ", "portalRotXOffset" }) {
        EXPECT_TRUE(prefs.HasKey(key)) << key << " stays after a reset";
    }
    for (const char* key : { "movementScaleX", "movementScaleY", "zPos", "headXOffset", "headYOffset", "wallHeight", "wallWidth", "groundDistance",
             "cameraZPos", "isSideBySide", "isMono", "extendedDisplay", "useTracking" }) {
        EXPECT_FALSE(prefs.HasKey(key)) << key << " is deleted by a reset";
    }
    // Deleting the keys alone would not be enough: if the fields kept 2.5, this save would bring
    // the old width back.
    m.SaveData();
    EXPECT_FLOAT_EQ(prefs.GetFloat("wallWidth", 0.0f), 1.7f) << "a save after the reset writes the defaults, not the old values";
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(prefs.GetInt("useTracking", -1), 0) << "nor the old switches";
}

TEST_F(ExtendedDisplayTest, AStoredMonoSettingHoldsFromTheSetUp)
{
    Store({ { "extendedDisplay", 1 }, { "useTracking", 1 }, { "isSideBySide", 1 }, { "isMono", 1 } });
    Load();
    ASSERT_TRUE(SetUpPortal()) << "the portal is set up";
    auto& m = Manager();
    ASSERT_TRUE(m.leftEyeCamera.Get()) << "the eyes are captured";
    EXPECT_EQ(m.leftEyeCamera->GetTransform().LocalPosition(), engine::Vec3(0.0f)) << "the stored mono puts the eyes at the centre";
    // The stereo position has to be taken before mono moves the eyes; taken afterwards it would be
    // zero, and switching back to stereo would leave them at the centre.
    EXPECT_NE(m.initialLeftEyePosition, engine::Vec3(0.0f)) << "while the stereo position is remembered";
    EXPECT_TRUE(m.toggleMonoStereo->IsOn()) << "and the toggle shows it";
}

TEST_F(ExtendedDisplayTest, AReloadOfTheFirstSceneRebuildsThePortal)
{
    // Side-by-side is not stored here, so the value found after the reload must come from the
    // toggle below.
    Store({ { "extendedDisplay", 1 }, { "useTracking", 1 } });
    Load();
    ASSERT_TRUE(SetUpPortal()) << "the portal is set up";
    engine::Ref<ExtendedDisplayManager> first(&Manager());
    // The switch is stored first and the scene reloaded during the next steps, so the manager
    // called here does not survive them.
    first->Toggle3DMode(true);
    d.Step(2);
    EXPECT_FALSE(first.Get()) << "the reload takes the old manager away";
    ASSERT_TRUE(ExtendedDisplayManager::instance()) << "and brings a new one";
    EXPECT_TRUE(Manager().isSideBySide) << "which reads the switch the old one stored";
    // The display was never unplugged, so time is stepped without plugging in another; the new
    // manager has to notice the existing connection by itself.
    ASSERT_TRUE(SetUpPortal(false)) << "and builds the portal again, the display still connected";
    EXPECT_EQ(Objects("TrackingRig"), 1) << "the old tracking rig went with the old manager";
    EXPECT_EQ(Objects("HalvexPortal"), 1) << "one portal";
    EXPECT_TRUE(PortalConfig().portalConf->SideBySide) << "the new portal is side-by-side";
    EXPECT_TRUE(Manager().leftEyeCamera.Get()) << "its eyes are captured";
}

TEST_F(ExtendedDisplayTest, ATrackerToldNotToRunLeavesTheMonitorOnlySetUp)
{
    // The temporary stream closes at the end of this statement, so the file is complete on disk
    // before the scene loads and the tracker reads it.
    std::ofstream(d.DataFolder() / "App.config") << "[General]\nUseMediaPipe=0\n";
    // The preferences still ask for tracking, so it is the configuration file alone that turns the
    // tracker away and leads to the monitor-only set-up.
    Store({ { "extendedDisplay", 1 }, { "useTracking", 1 } });
    Load();
    Plug();
    d.StepSeconds(1.5f);
    EXPECT_EQ(Count("Extended display without tracking Initialized"), 1) << "the monitor-only set-up stands in";
    EXPECT_EQ(Objects("HalvexPortal"), 0) << "no portal is built for a tracker that is gone";
    EXPECT_TRUE(Manager().cameraForExternalMonitorWithoutTracking->ActiveSelf()) << "the monitor camera is on";
}

TEST_F(ExtendedDisplayTest, TheSecondDisplayIsActivatedOnlyWhenWiderThanAsked)
{
    struct Case {
        int width;
        bool activated;
    };
    // The comparison is strict: 1920 is not wider than 1920 and stays inactive, while 2560 is
    // activated. The narrow case must run first, because the log is not cleared between the cases
    // and the line from the wide one would be counted.
    for (auto c : { Case { 1920, false }, Case { 2560, true } }) {
        auto& outputs = DisplayOutputs::Of(d.world);
        outputs.connected.clear();
        outputs.Plug(d.world, { c.width, 1440 });
        auto& display = d.world.CreateObject("Displays").AddComponent<Orvalis::ActivateDualDisplay>();
        display.InitDisplays();
        EXPECT_EQ(outputs.connected[1].active, c.activated) << c.width << " px wide against 1920 asked";
        EXPECT_EQ(Count("[ActivateDualDisplay] display1 system=2560x1440, rendering=1920x1080"), c.activated ? 1 : 0)
            << "the activation is logged with the system and drawing sizes";
    }
}
