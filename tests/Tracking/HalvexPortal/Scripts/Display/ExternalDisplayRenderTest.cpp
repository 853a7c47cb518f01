#include "../../../../engine/render/RenderFixture.h"

#include "Scenes/ExternalDisplay.h"

#include "Tracking/HalvexPortal/Scripts/Display/ExtendedDisplayManager.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"
#include "Tracking/Pose/MediaPipeManager.h"
#include "Tracking/Pose/PoseTrackingSolution_Halvex.h"

#include "engine/core/DisplayOutputs.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/image/ImageCodec.h"
#include "engine/platform/CommandLine.h"
#include "engine/ui/Canvas.h"

#include <filesystem>

namespace {

using namespace engine;

// The external display headless, as the showroom builds it: the view camera
// on display 0, and on display 1 (plugged in on the stepped clock) the
// head-tracked portal, its head moved by a recorded viewer walking from left
// to right. The pictures go to the build folder for a person to look at.
class ExternalDisplayRenderTest : public engine::testing::RenderFixture {
protected:
    void SetUp() override { InstallRenderer({ .headless = true, .width = 320, .height = 180, .msaaSamples = 1, .shadowMapSize = 0 }); }

    Image Shot(int display, const char* file)
    {
        auto frame = renderer->CaptureScreen(display);
        EXPECT_TRUE(frame) << "display " << display << " has a picture";
        const auto folder = std::filesystem::path(VORDI_BINARY_DIR) / "external-display";
        std::filesystem::create_directories(folder);
        if (frame) {
            EXPECT_TRUE(ImageCodec::WritePng(*frame, folder / file)) << "the picture " << file << " is written";
        }
        return frame ? *frame : Image {};
    }
    void Plug() { DisplayOutputs::Of(driver.world).Plug(driver.world, { 320, 180 }); }
    // Lets the portal set-up run to its end and the replayed viewer reach the portal.
    bool SetUpAndTrack()
    {
        driver.StepSeconds(1.5f);
        auto* manager = ExtendedDisplayManager::instance();
        auto* tracker = manager ? manager->mediaPipeManager.Get() : nullptr;
        return tracker && driver.StepUntilWithin([&] { return tracker->halvexNetwork && tracker->halvexNetwork->IsConnected(); }, std::chrono::seconds(5));
    }
};

}

TEST_F(ExternalDisplayRenderTest, TheSecondDisplayShowsTheHeadTrackedPortalAndAReplugRebuildsIt)
{
    if (!renderer) {
        return;
    }
    CommandLine::Of(driver.world).arguments = { "vordi-showroom", "--pose-replay", VORDI_SOURCE_DIR "/tests/fixtures/pose/walk.jsonl" };
    driver.world.GetPrefs().SetInt("extendedDisplay", 1);
    driver.world.GetPrefs().SetInt("useTracking", 1);

    driver.world.Scenes().Register(0, "Showroom", [](Scene&) {});
    driver.world.Scenes().LoadScene(0);
    AddSun({ 40.0f, -30.0f, 0.0f });
    AddMesh("Floor", Mesh::Plane(6.0f), Solid("Standard", { 0.4f, 0.42f, 0.45f, 1 }), { 0.0f, 0.0f, 2.0f });
    AddMesh("Near post", Mesh::Cube(0.25f), Solid("Standard", { 0.9f, 0.3f, 0.2f, 1 }), { 0.0f, 1.2f, 0.6f });
    AddMesh("Far wall", Mesh::Cube(0.8f), Solid("Standard", { 0.2f, 0.6f, 0.9f, 1 }), { 0.0f, 1.2f, 3.0f });
    Camera& view = AddCamera({ 1.5f, 1.6f, -2.5f }, { 0.0f, 1.0f, 1.0f }, Color(0.3f, 0.3f, 0.32f, 1.0f));
    auto& canvas = driver.world.CreateObject("MainCanvas");
    canvas.AddComponent<ui::Canvas>();
    auto& manager = Scenes::BuildExternalDisplay(*driver.world.Scenes().ActiveScene(), view, canvas);
    driver.Step(2);
    EXPECT_FALSE(manager.portal.Get()) << "one display: no portal";

    Plug();
    ASSERT_TRUE(SetUpAndTrack()) << "plugging a display in builds the portal, and the first sample reaches it";
    auto* head = manager.portal->Find("PlayerHead");
    ASSERT_TRUE(head) << "the portal rig has its head";
    driver.Step();
    const float startX = head->GetTransform().LocalPosition().x;
    Image showroom = Shot(0, "display0-showroom.png");
    Image start = Shot(1, "display1-portal-start.png");
    // The recording plays in real time on the detector's thread: a 20 s walk
    // is still under way when the first picture is taken, however slow the
    // machine, and the head is followed until it has moved 5 cm.
    EXPECT_TRUE(driver.StepUntilWithin([&] { return head->GetTransform().LocalPosition().x > startX + 0.05f; }, std::chrono::seconds(30)))
        << "the head walks to the right with the viewer, from " << startX;
    driver.Step(2);
    Image end = Shot(1, "display1-portal-end.png");
    EXPECT_NE(showroom.pixels, start.pixels) << "display 0 keeps the view camera's picture, display 1 shows the portal";
    EXPECT_NE(start.pixels, end.pixels) << "the portal's picture follows the head";

    DisplayOutputs::Of(driver.world).Unplug(1);
    driver.Step(2);
    EXPECT_FALSE(manager.portal.Get()) << "unplugging tears the portal down";
    EXPECT_FALSE(renderer->CaptureScreen(1)) << "and the display's picture goes";
    Plug();
    ASSERT_TRUE(SetUpAndTrack()) << "plugging it back builds the portal again";
    driver.Step();
    Image rebuilt = Shot(1, "display1-portal-rebuilt.png");
    bool drawn = false;
    for (size_t i = 0; i < rebuilt.pixels.size(); i += 4) {
        drawn = drawn || rebuilt.pixels[i] > 40 || rebuilt.pixels[i + 1] > 40 || rebuilt.pixels[i + 2] > 40;
    }
    EXPECT_TRUE(drawn) << "the rebuilt portal draws on display 1, which stays black without a camera";
}
