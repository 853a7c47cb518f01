/*
 * Tests the interface capture tool in two settings. The first fixture has one button over a red
 * cube and checks single pictures, frame recording and simulated taps in isolation. The second
 * builds a carousel of two car cards and lets the whole capture walk run, with the test playing
 * the part of the car loader. Both send output to a folder of the driver and judge the tool by its
 * files, its counters and the captured log.
 */
#include "Tools/UIScreenshotAutomation.h"

#include "AppManagement/AnalyticsRecorder.h"
#include "AppManagement/AppManager.h"
#include "UI/CarIconUI.h"

#include "Scenes/UiKit.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/image/ImageCodec.h"
#include "engine/platform/DeviceLocale.h"
#include "engine/platform/GlContext.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollSnap.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace engine;

namespace {

// A camera looking at a big red cube behind an overlay canvas that holds
// one opaque button in the middle of the screen.
struct UiCaptureFixture : ::testing::Test {
    TestDriver driver { 1.0f / 60.0f };
    UIScreenshotAutomation* capture { nullptr };
    ui::Button* button { nullptr };
    int clicks { 0 };
    // Tells whether a real headless OpenGL renderer was obtained; checks on drawn colours depend
    // on it.
    bool gl { false };

    void SetUp() override
    {
        // Two extra levels, because the tool writes to a UIScreenshots folder two levels above the
        // world's data folder; see Output.
        driver.world.SetDataFolder(driver.DataFolder() / "a" / "b");
        driver.world.GetLog().SetCapture(true);
        // Where no OpenGL context can be made, the null renderer takes over at the same size, so
        // file names, counters and picture dimensions can still be tested.
        gl = InstallPlatformRenderer(driver.world, { .headless = true, .width = 160, .height = 90, .msaaSamples = 1, .shadowMapSize = 0 }) != nullptr;
        if (!gl) {
            Renderer::Install(driver.world, { .nullRenderer = true, .width = 160, .height = 90 });
        }
        SceneObject& eye = driver.world.CreateObject("Main Camera");
        eye.SetTag("MainCamera");
        eye.AddComponent<Camera>().clearFlags = CameraClearFlags::SolidColor;
        SceneObject& cube = driver.world.CreateObject("Cube");
        cube.GetTransform().SetPosition({ 0.0f, 0.0f, 3.0f });
        cube.GetTransform().SetLocalScale({ 8.0f, 8.0f, 1.0f });
        cube.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(Mesh::Cube());
        auto red = std::make_shared<Material>("Unlit");
        // Pure red shares no channel with the blue button, so any part of the scene that leaks
        // into a picture shows up in the red channel.
        red->SetColor("_Color", Color(1.0f, 0.0f, 0.0f, 1.0f));
        cube.AddComponent<MeshRenderer>().SetSharedMaterial(red);

        SceneObject& canvas = driver.world.CreateObject("MainUI");
        canvas.AddComponent<ui::Canvas>();
        driver.world.CreateObject("EventSystem").AddComponent<ui::EventSystem>();
        // The button is centred on the 160 by 90 screen, so pixel (80, 45) falls on it and the
        // corner (0, 0) does not.
        auto& rect = Scenes::UiKit::Placed(canvas, "Button", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 40.0f, 20.0f });
        rect.Owner().AddComponent<ui::Image>().color = ui::Color(0.0f, 0.0f, 1.0f, 1.0f);
        button = &rect.Owner().AddComponent<ui::Button>();
        button->onClick += [this] { ++clicks; };
        capture = &driver.world.CreateObject("Capture").AddComponent<UIScreenshotAutomation>();
        // One frame runs before the tests use the components, so they start from an initialised
        // scene.
        driver.Step();
    }

    std::filesystem::path Output() const { return driver.DataFolder() / "UIScreenshots"; }
};

}

TEST_F(UiCaptureFixture, CapturesTheInterfaceAloneOnATransparentBackground)
{
    capture->appARMode = AppUIManager::CarDisplayAR;
    // The name is built while indexScreen is still 0, which puts 00 into it; the number advances
    // once the picture is written. The mode set above supplies the last part of the name.
    const std::string name = capture->StepName("vordi_pico", "menuclosed");
    (void)capture->StartRoutine(capture->CaptureUI(name));
    driver.Step();
    const auto file = Output() / "vordi_pico_00_menuclosed_CarDisplayAR.png";
    ASSERT_TRUE(std::filesystem::exists(file)) << "the step picture is named after the car, its number, the step and the mode";
    EXPECT_EQ(capture->indexScreen, 1) << "a finished picture advances the number";
    EXPECT_TRUE(driver.world.GetLog().Contains("[UICapture] \u2713 ")) << "the written picture is logged";
    // The second argument widens the search to inactive objects, so a camera that was merely
    // switched off would be found too.
    EXPECT_EQ(driver.world.FindObject("__UICaptureCam", true), nullptr) << "the capture camera is gone afterwards";
    EXPECT_TRUE(driver.world.FindObject("Cube")->GetComponent<MeshRenderer>()->IsEnabled()) << "the scene's renderers come back";
    auto picture = ImageCodec::Load(file);
    ASSERT_TRUE(picture) << "the picture reads back";
    EXPECT_EQ(picture->width, 160) << "the picture has the screen's width";
    // Index 3 is the alpha channel. This check also holds with the null renderer, since nothing is
    // drawn at the corner in either case.
    EXPECT_EQ(picture->PixelAt(0, 0)[3], 0) << "where no interface is drawn the picture is transparent, the red cube left out";
    if (!gl) {
        // The skip returns from the test at this point, after the file, log and clean-up checks
        // have already run.
        GTEST_SKIP() << "no headless OpenGL: the interface's own pixels cannot be checked";
    }
    const uint8_t* middle = picture->PixelAt(80, 45);
    // The limits on blue and red leave room for small differences in colour conversion between
    // drivers, while alpha has to be exact.
    EXPECT_EQ(middle[3], 255) << "the button is opaque in the picture";
    EXPECT_GT(middle[2], 200) << "the button keeps its blue";
    EXPECT_LT(middle[0], 50) << "nothing of the red cube shows through the button";
}

TEST_F(UiCaptureFixture, RecordingNumbersOneFramePerFrameOnAFixedClock)
{
    capture->recordingFPS = 30;
    capture->StartRecording();
    // Read after the recording starts but before any step, so the difference below covers all five
    // steps: three of 1/30 s and two of 1/60 s, about 0.133 s together.
    const float before = driver.world.GetTime().time();
    driver.Step(3);
    // The driver steps at 1/60 s, so a delta of 1/30 s shows that the recording rate has replaced
    // the driver's clock.
    EXPECT_NEAR(driver.world.GetTime().deltaTime(), 1.0f / 30.0f, 1e-6f) << "while recording each frame lasts one frame of the recording rate";
    capture->StopRecording();
    driver.Step(2);
    EXPECT_NEAR(driver.world.GetTime().time() - before, 3.0f / 30.0f + 2.0f / 60.0f, 1e-4f) << "the clock runs free again after the recording";
    // The frame being captured when the recording stops is still written.
    EXPECT_EQ(capture->frameCount, 4) << "one recorded frame per rendered frame";
    // Recorded frames and single pictures share this counter, so a picture taken after a recording
    // continues from its number.
    EXPECT_EQ(capture->indexScreen, 4) << "recorded frames advance the picture numbers too";
    for (const char* frame : { "frame_00000.png", "frame_00001.png", "frame_00002.png", "frame_00003.png" }) {
        EXPECT_TRUE(std::filesystem::exists(capture->recordFolder / frame)) << frame << " is in the recording's folder";
    }
    EXPECT_FALSE(std::filesystem::exists(capture->recordFolder / "frame_00004.png")) << "nothing is recorded after the stop";
    EXPECT_EQ(capture->recordFolder.parent_path(), Output()) << "the recording's folder lies in the output folder";
    // The pattern %05d has to match the five-digit, zero-padded frame names checked above, and the
    // rate has to equal recordingFPS, or the assembled film would miss frames or play at the wrong
    // speed.
    EXPECT_TRUE(driver.world.GetLog().Contains("-framerate 30 -i \"" + capture->recordFolder.string() + "/frame_%05d.png\""))
        << "the stop tells how to assemble the frames";
}

TEST_F(UiCaptureFixture, ClicksReachTheElementOrAreReported)
{
    capture->ClickOnUIElement("MainUI/Button");
    EXPECT_EQ(clicks, 1) << "a tap by full path clicks the button once";
    // Here the name is relative to the given transform, whereas the call above takes the path from
    // the root object.
    capture->ClickOnUIElement(driver.world.FindObject("MainUI")->GetTransform(), "Button");
    EXPECT_EQ(clicks, 2) << "a tap under a parent clicks the button";
    capture->ClickOnUIElement("MainUI/Missing");
    EXPECT_TRUE(driver.world.GetLog().Contains("[UICapture] ClickOnUIElement: 'MainUI/Missing' not found.")) << "a missing path is reported";
    capture->ClickOnUIElement(driver.world.FindObject("MainUI")->GetTransform(), "Gone");
    EXPECT_TRUE(driver.world.GetLog().Contains("[UICapture] ClickOnUIElement: 'Gone' not found under 'MainUI'.")) << "a missing child is reported";
    // The cast selects the overload that takes an object, apart from those that take a path or a
    // parent.
    capture->ClickOnUIElement(static_cast<SceneObject*>(nullptr));
    EXPECT_TRUE(driver.world.GetLog().Contains("[UICapture] ClickOnUIElement: element is null.")) << "no element is reported";
    // The counter is compared with its value before the three failed taps, so a tap that logged an
    // error and still clicked something would show.
    EXPECT_EQ(clicks, 2) << "the failed taps clicked nothing";
}

namespace {

// The catalogue the capture walks, reduced to what it reads: the app's
// documents arrived, a snapping list of two cards of configurable cars
// with one version each,
// and a showroom that opens a card's car only when the test says so. The
// cars have neither accessories nor selling points.
struct CaptureWalkFixture : ::testing::Test {
    TestDriver driver { 1.0f / 60.0f };
    AppManager* app { nullptr };
    AppUIManager* showroom { nullptr };
    UIScreenshotAutomation* capture { nullptr };
    // The cards belong to the world; these pointers are for looking them up and stay valid as long
    // as the driver keeps the objects.
    std::vector<CarIconUI*> cards;

    void SetUp() override
    {
        driver.world.SetDataFolder(driver.DataFolder() / "a" / "b");
        driver.world.GetLog().SetCapture(true);
        driver.world.GetLog().SetEchoToStderr(true);
        // The scripted locale and the analytics recorder are registered before the app components
        // are created, so they are in place when anything asks for them.
        driver.world.SetService<DeviceLocale>(std::make_shared<ScriptedDeviceLocale>());
        driver.world.SetService<AnalyticsSink>(std::make_shared<AnalyticsRecorder>());
        Renderer::Install(driver.world, { .nullRenderer = true, .width = 160, .height = 90 });
        app = &driver.world.CreateObject("AppManager").AddComponent<AppManager>();
        showroom = &driver.world.CreateObject("Showroom").AddComponent<AppUIManager>();

        SceneObject& canvas = driver.world.CreateObject("MainCanvas");
        canvas.AddComponent<ui::Canvas>();
        driver.world.CreateObject("EventSystem").AddComponent<ui::EventSystem>();
        auto& list = Scenes::UiKit::Placed(canvas, "List", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 160.0f, 90.0f });
        auto& content = Scenes::UiKit::Placed(list.Owner(), "Cards", { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 100.0f, 60.0f });
        for (const char* id : { "Vordi_One_2025", "Vordi_Two_2025" }) {
            auto& card = Scenes::UiKit::Placed(content.Owner(), id, { 0.5f, 0.5f }, { 0.5f, 0.5f }, { 0.0f, 0.0f }, { 100.0f, 60.0f });
            auto& icon = card.Owner().AddComponent<CarIconUI>();
            // Configurable cards open their car straight away, without the version chooser.
            icon.configurable = true;
            // The id is set both on the card and in its online description. The pictures' names
            // begin with it.
            icon.carId = id;
            icon.carDescriptionOnline.carId = id;
            cards.push_back(&icon);
        }
        auto& snap = list.Owner().AddComponent<ui::ScrollSnap>();
        snap.content = &content;

        capture = &driver.world.CreateObject("Capture").AddComponent<UIScreenshotAutomation>();
        // At 60 steps a second this pause lasts about six frames, which keeps the simulated walk
        // short.
        capture->waitBetweenSteps = 0.1f;
        capture->carousel = &snap;
        // The components get a frame first, and the translations and countries are handed over
        // afterwards, as documents that arrive once the app is running.
        driver.Step();
        app->SetTranslations("");
        app->SetCountries({});
    }

    // Runs the capture to its end; the showroom shows the car of every
    // card pressed whose id is in `opening`, as its loader would.
    void RunCapture(const std::vector<std::string>& opening)
    {
        // The trigger starts the walk during the following steps. The caller must have set
        // capturesDone to 0, as a count left from an earlier run would end the wait at once.
        capture->trigger = true;
        // Remembers the cards already opened in this run. A card's isDisplaying flag can stay set
        // for many frames, and without this list its car would be reported as loaded again on each
        // of them.
        std::vector<const CarIconUI*> shown;
        const bool done = driver.StepUntil(
            [&] {
                for (auto* card : cards) {
                    const bool opens = std::find(opening.begin(), opening.end(), card->carId) != opening.end();
                    if (opens && card->isDisplaying && std::find(shown.begin(), shown.end(), card) == shown.end()) {
                        shown.push_back(card);
                        // The card is told that its car is loaded before the showroom announces
                        // the display. Cards outside `opening` get neither call, which leaves the
                        // capture to run into its loading timeout.
                        card->CarLoaded();
                        showroom->onCarDisplayed();
                    }
                }
                return capture->capturesDone > 0;
            },
            60 * 120);
        // A failed assertion leaves this helper but not the calling test, which goes on to its own
        // checks.
        ASSERT_TRUE(done) << "the capture ends";
    }

    std::vector<std::string> Pictures() const
    {
        std::vector<std::string> names;
        // Unlike a lookup with an error code, this iterator throws when the folder is missing, so
        // the test creates the folder before each run.
        for (const auto& entry : std::filesystem::directory_iterator(driver.DataFolder() / "UIScreenshots")) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

}

TEST_F(CaptureWalkFixture, EachCardGivesItsNumberedScreens)
{
    struct Case {
        const char* label;
        std::vector<std::string> opening;
        std::vector<std::string> pictures;
    };
    // The order of the cases matters. They share one world and its log keeps growing, so the case
    // that expects no timeout message has to come before the one that produces it.
    const std::vector<Case> cases {
        { "both cars open",
            { "Vordi_One_2025", "Vordi_Two_2025" },
            { "Vordi_One_2025_00_chooseCar_CarDisplay3D.png", "Vordi_One_2025_01_menuclosed_CarDisplay3D.png",
                "Vordi_One_2025_02_menuopened_CarDisplay3D.png", "Vordi_One_2025_03_configurator_CarDisplay3D.png",
                "Vordi_Two_2025_00_chooseCar_CarDisplay3D.png", "Vordi_Two_2025_01_menuclosed_CarDisplay3D.png",
                "Vordi_Two_2025_02_menuopened_CarDisplay3D.png", "Vordi_Two_2025_03_configurator_CarDisplay3D.png" } },
        // The carousel stays on a car that would not load: its card is captured again.
        { "no car opens", {}, { "Vordi_One_2025_00_chooseCar_CarDisplay3D.png" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The folder is emptied and made anew, so the list holds the current case's pictures and
        // nothing from the case before.
        std::filesystem::remove_all(driver.DataFolder() / "UIScreenshots");
        std::filesystem::create_directories(driver.DataFolder() / "UIScreenshots");
        capture->capturesDone = 0;
        RunCapture(c.opening);
        EXPECT_EQ(Pictures(), c.pictures) << "one version, no accessories and no selling points: four pictures a car, numbered from 00 without gaps";
        EXPECT_EQ(driver.world.GetLog().Contains("[UICapture] Timeout loading Vordi_One_2025"), c.opening.empty())
            << "a car that does not load is reported as skipped";
        EXPECT_TRUE(driver.world.GetLog().Contains("[UICapture] Done")) << "the end of the capture is logged";
    }
}
