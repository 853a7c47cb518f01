/*
 * Checks small UI components one at a time, each test in a fresh world made by its own TestDriver,
 * with nothing shared between them. A test adds the component to bare objects, assigns its
 * references by hand, then calls it or steps time and reads back active flags, text, spacing or
 * position. Where a component does its work on being enabled, it is added to an inactive object
 * that is activated after the references are set; activating earlier would run that work with
 * fields still unset.
 */
#include "UI/CarOptimizationUI.h"
#include "UI/DownloaderInfo.h"
#include "UI/ForceReorganizeLayout.h"
#include "UI/Logo.h"
#include "UI/MRMenu.h"
#include "UI/MenuBase.h"
#include "UI/MenuButton.h"
#include "UI/ModificationMaskUI.h"
#include "UI/VideoPlayerLauncher.h"
#include "UiTestScene.h"
#include "Vehicles/Content/WebServer.h"

#include "engine/media/VideoPlayer.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/core/ScreenSize.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

}

TEST(SmallWidgetsTest, BaseMenuShowsItsObjectAndIsAlwaysOpen)
{
    TestDriver d;
    auto& menu = d.world.CreateObject("Menu").AddComponent<MenuBase>();
    menu.Display(false);
    EXPECT_FALSE(menu.IsDisplayed()) << "Display(false) deactivates the menu's object";
    EXPECT_TRUE(menu.IsOpen()) << "the base menu counts as open even when hidden";
    menu.DisplayInstantaneous(true);
    EXPECT_TRUE(menu.IsDisplayed()) << "DisplayInstantaneous(true) activates it";

    auto& parent = d.world.CreateObject("Bar");
    auto& child = parent.CreateChild("Child").AddComponent<MenuBase>();
    // The parent is deactivated and not the child, so the child's own flag stays true although it
    // no longer shows in the scene.
    parent.SetActive(false);
    EXPECT_TRUE(child.IsDisplayed()) << "displayed reads the menu's own flag, not its parents'";
}

TEST(SmallWidgetsTest, HeadsetMenuHighlightsFollowTheirPanels)
{
    TestDriver d;
    auto& menu = d.world.CreateObject("MRMenu").AddComponent<MRMenu>();
    auto& root = d.world.CreateObject("Panels");
    SceneObject* panels[3] = { &root.CreateChild("Perso"), &root.CreateChild("Axs"), &root.CreateChild("Organizer") };
    SceneObject* lights[3] = { &menu.Owner().CreateChild("PersoHighlight"), &menu.Owner().CreateChild("AxsHighlight"),
        &menu.Owner().CreateChild("OrganizerHighlight") };
    menu.persoPanel = panels[0];
    menu.axsPanel = panels[1];
    menu.organizerPanel = panels[2];
    menu.persoHighlight = lights[0];
    menu.axsHighlight = lights[1];
    menu.organizerHighlight = lights[2];
    // Each panel in turn is the open one. The panels are switched without telling the menu, so the
    // lights are compared after a step, in which the menu catches up with them. The first pass
    // also has to switch off two lights that start active.
    for (int open = 0; open < 3; ++open) {
        for (int i = 0; i < 3; ++i) {
            panels[i]->SetActive(i == open);
        }
        d.Step();
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(lights[i]->ActiveSelf(), i == open) << "highlight " << i << " follows its panel when panel " << open << " is open";
        }
    }
}

TEST(SmallWidgetsTest, MenuButtonCaptionAndMaskWithoutAnimator)
{
    TestDriver d;
    auto& button = d.world.CreateObject("Button").AddComponent<MenuButton>();
    button.DisplayText(false); // no caption: nothing to do
    auto& caption = button.Owner().CreateChild("Caption").AddComponent<ui::Text>();
    button.textUI = &caption;
    button.DisplayText(false);
    EXPECT_FALSE(caption.Owner().ActiveSelf()) << "DisplayText(false) hides the caption";
    button.HighlightButton();
    EXPECT_FALSE(caption.Owner().ActiveSelf()) << "the highlight hook changes nothing";
    button.DisplayText(true);
    EXPECT_TRUE(caption.Owner().ActiveSelf()) << "DisplayText(true) shows it";

    auto& mask = d.world.CreateObject("Mask").AddComponent<ModificationMaskUI>();
    // Without an animator both calls must simply return; the probe's animator is assigned
    // afterwards.
    mask.Open();
    mask.Close();
    uitest::TriggerProbe probe(mask.Owner());
    mask.animator = probe.animator;
    mask.Open();
    // The trigger takes effect when the animator advances, so the state is read after a step.
    d.Step();
    EXPECT_EQ(probe.State(), "Opened") << "Open sets the trigger \"Open\"";
    mask.Close();
    d.Step();
    EXPECT_EQ(probe.State(), "Closed") << "Close sets the trigger \"Close\"";
}

TEST(SmallWidgetsTest, TextureOverlayStartsHiddenAndMakesRoomForPanels)
{
    TestDriver d;
    // Capture has to be on before Show runs, since its log line is looked up afterwards.
    d.world.GetLog().SetCapture(true);
    auto& object = d.world.CreateObject("CarOptimization");
    object.SetActive(false);
    auto& rect = object.AddComponent<ui::RectTransform>();
    auto& overlay = object.AddComponent<CarOptimizationUI>();
    auto& content = object.CreateChild("Main");
    auto& barObject = object.CreateChild("Bar");
    auto& bar = barObject.AddComponent<DownloaderInfo>();
    auto& text = barObject.CreateChild("Text").AddComponent<ui::Text>();
    // The bar is a child of the inactive object, so it too becomes active in the scene only after
    // its text is assigned.
    bar.textUI = &text;
    overlay.mainUI = &content;
    overlay.downloaderInfo = &bar;
    object.SetActive(true);
    EXPECT_FALSE(content.ActiveSelf()) << "the overlay starts hidden";
    EXPECT_FALSE(barObject.ActiveSelf()) << "the texture bar starts hidden";
    EXPECT_EQ(text.text, "0%") << "the texture bar starts at 0%";
    EXPECT_EQ(overlay.rectTransform.Get(), &rect) << "the overlay takes its own rect";

    overlay.Show();
    EXPECT_TRUE(content.ActiveSelf()) << "Show activates the content";
    EXPECT_TRUE(d.world.GetLog().Contains("[CarOptimizationUI] Show")) << "Show is logged";
    overlay.UpdatePosition(true);
    EXPECT_EQ(rect.AnchoredPosition(), Vec2(0.0f, -180.0f)) << "180 units lower while a side panel is open";
    overlay.UpdatePosition(false);
    EXPECT_EQ(rect.AnchoredPosition(), Vec2(0.0f, 0.0f)) << "back when it closes";
}

TEST(SmallWidgetsTest, LogoOfTheBuildPlatformOnly)
{
    TestDriver d;
    auto& object = d.world.CreateObject("Logo");
    auto& ios = object.CreateChild("iOS");
    auto& android = object.CreateChild("Android");
    // The logos start the opposite way to the expected result, iOS shown and Android hidden, so
    // the component has to change both.
    android.SetActive(false);
    auto& logo = object.AddComponent<Logo>();
    logo.logoForiOS = &ios;
    logo.logoForAndroid = &android;
    d.Step();
    EXPECT_FALSE(ios.ActiveSelf()) << "no iOS logo on this build";
    EXPECT_TRUE(android.ActiveSelf()) << "the Android logo on the Android build";
}

TEST(SmallWidgetsTest, LayoutSpacingIsResetAndRestoredOnEnableAndResize)
{
    TestDriver d;
    ScreenSize::Of(d.world).size = { 1000.0f, 800.0f };
    auto& canvas = d.world.CreateObject("Canvas").AddComponent<ui::Canvas>();
    auto& rect = ui::RectTransform::Create(canvas.Owner(), "Row");
    rect.Owner().SetActive(false);
    auto& row = rect.Owner().AddComponent<ui::HorizontalLayoutGroup>();
    // Set while the row is inactive, because enabling remembers this value and then puts 0 in its
    // place; set later, the 12 would not be the remembered spacing.
    row.spacing = 12.0f;
    auto& force = rect.Owner().AddComponent<ForceReorganizeLayout>();
    rect.Owner().SetActive(true);
    EXPECT_EQ(row.spacing, 0.0f) << "enabling sets the spacing to 0";
    EXPECT_EQ(force.spacing, 12.0f) << "the scene's spacing is remembered";
    // 0.18 s and then 0.04 s more, 0.22 s in all, fall on either side of the 0.2 s delay.
    d.StepSeconds(0.18f);
    EXPECT_EQ(row.spacing, 0.0f) << "the spacing stays 0 for 0.2 s";
    d.StepSeconds(0.04f);
    EXPECT_EQ(row.spacing, 12.0f) << "the spacing is put back 0.2 s later";

    // Resized after the first round has finished, when the row is back at 12. The second round
    // must end at 12 again and not at the 0 it passes through.
    rect.SetSizeDelta({ 300.0f, 50.0f });
    d.Step();
    EXPECT_EQ(row.spacing, 0.0f) << "a size change starts it again";
    d.StepSeconds(0.3f);
    EXPECT_EQ(row.spacing, 12.0f) << "and the remembered spacing comes back";
}

// A launcher that plays a downloaded copy plays whatever the download
// service reports first, failure included, and only that once.
TEST(SmallWidgetsTest, VideoLauncherPlaysTheFirstReportedFile)
{
    TestDriver d;
    d.world.GetLog().SetCapture(true);
    d.world.GetLog().SetEchoToStderr(false);
    // The download service as an instance only: its own start-up chain never runs.
    auto& serverObject = d.world.CreateObject("WebServer");
    serverObject.SetActive(false);
    auto& server = serverObject.AddComponent<WebServer>();
    // The launcher is given no reference to the server; the singleton slot is how it reaches this
    // instance, so the slot has to be filled before the launcher is activated.
    d.world.SingletonSlot<WebServer>() = Ref<Component>(&server);

    auto& object = d.world.CreateObject("Video");
    object.SetActive(false);
    auto& player = object.AddComponent<VideoPlayer>();
    auto& launcher = object.AddComponent<VideoPlayerLauncher>();
    auto& replay = object.CreateChild("Replay");
    auto& barObject = d.world.CreateObject("Progress");
    auto& bar = barObject.AddComponent<DownloaderInfo>();
    launcher.videoPlayer = &player;
    launcher.replayButton = &replay;
    launcher.downloadInfoUI = &bar;
    launcher.playLocal = true;
    // No file name in the address: the service reports a failure at once.
    launcher.url = "https://example.invalid/";
    // The request, the failure report and the start of playback all happen inside this call, so
    // the checks below need no step.
    object.SetActive(true);
    EXPECT_EQ(player.url(), "") << "the reported path is played even after a failed download";
    EXPECT_FALSE(barObject.ActiveSelf()) << "the progress bar goes once the file is reported";
    EXPECT_FALSE(replay.ActiveSelf()) << "the replay button hides while playing";

    // Raises the service's event by hand with another path, which a launcher that was still
    // listening would now play.
    server.fileDownloaded("/elsewhere/other.mp4", false);
    EXPECT_EQ(player.url(), "") << "the launcher left the event after the first report";

    d.StepSeconds(1.1f);
    EXPECT_TRUE(replay.ActiveSelf()) << "a video that cannot play offers the replay button after the first check";
}
