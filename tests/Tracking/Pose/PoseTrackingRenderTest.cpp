/*
 * Plays a recorded pose sweep through the detector, the solution and the manager into the hub, and
 * checks that the portal's head and the eye camera's picture follow. The scene and the portal rig
 * are set up first and marked ready; then comes the tracking rig, whose template attaches the
 * replay detector, and Init sets it going. From there the test waits for states rather than a
 * fixed number of frames, since the replay keeps its own time.
 */
#include "../../engine/render/RenderFixture.h"

#include "../HalvexPortal/Scripts/Plugin/PortalRig.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalVariables.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"
#include "Tracking/HalvexPortal/Scripts/Tools/DisplayKinect.h"
#include "Tracking/Pose/LandmarkFile.h"
#include "Tracking/Pose/MediaPipeManager.h"
#include "Tracking/Pose/PoseTrackingSolution_Halvex.h"
#include "Tracking/Pose/ReplayPoseDetector.h"

#include "engine/image/ImageCodec.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <filesystem>

namespace {

using namespace engine;

// The whole tracking road, headless: a recorded viewer walking from left to
// right in front of the camera moves the portal's head, and with it what the
// eye camera shows of a scene behind the screen. The pictures go to the
// build folder for a person to look at.
class PoseTrackingRenderTest : public engine::testing::RenderFixture {
protected:
    void SetUp() override { InstallRenderer({ .headless = true, .width = 320, .height = 180, .msaaSamples = 1, .shadowMapSize = 0 }); }

    Image Shot(const char* file)
    {
        Image frame = Frame();
        const auto folder = std::filesystem::path(VORDI_BINARY_DIR) / "pose-tracking";
        std::filesystem::create_directories(folder);
        EXPECT_TRUE(ImageCodec::WritePng(frame, folder / file)) << "the picture " << file << " is written";
        return frame;
    }
};

}

TEST_F(PoseTrackingRenderTest, AReplayedRecordingMovesThePortalsHead)
{
    // With no renderer there is nothing to draw, so the body ends before any check.
    if (!renderer) {
        return;
    }
    auto recording = ::Pose::LandmarkFile::Load(std::filesystem::path(VORDI_SOURCE_DIR) / "tests/fixtures/pose/sweep.jsonl");
    ASSERT_TRUE(recording) << "the recording reads";

    AddSun({ 40.0f, -30.0f, 0.0f });
    AddMesh("Floor", Mesh::Plane(6.0f), Solid("Standard", { 0.4f, 0.42f, 0.45f, 1 }), { 0.0f, 0.0f, 2.0f });
    // The post at depth 0.4 and the wall at 3 share x and height, so a sideways head movement
    // shifts them against each other in the picture.
    AddMesh("Near post", Mesh::Cube(0.25f), Solid("Standard", { 0.9f, 0.3f, 0.2f, 1 }), { 0.0f, 1.2f, 0.4f });
    AddMesh("Far wall", Mesh::Cube(0.8f), Solid("Standard", { 0.2f, 0.6f, 0.9f, 1 }), { 0.0f, 1.2f, 3.0f });

    PortalTesting::PortalRig rig { driver.world };
    rig.config.portalConf.emplace();
    rig.config.portalConf->PortalScreenWidth = 320;
    rig.config.portalConf->PortalScreenHeight = 180;
    auto& hub = rig.root.AddComponent<Orvalis::HalvexPortalNetwork>();
    // Ties the rig's player update to the head object whose position is read below.
    rig.playerUpdate.head = &rig.head;
    auto& lens = driver.world.CreateObject("Template").AddComponent<Camera>();
    lens.clearFlags = CameraClearFlags::SolidColor;
    lens.backgroundColor = Color(0.08f, 0.08f, 0.1f, 1.0f);
    rig.Init(&lens).NearPlane = 0.05f;
    // The manager centres its mapping on the first safe area, so the areas have to exist before
    // the first sample.
    rig.config.createScreenSafeAreas();
    Orvalis::HalvexPortalVariables::Of(driver.world).isInitDone = true;

    auto& tracking = driver.world.CreateObject("TrackingRig");
    auto& manager = tracking.AddComponent<::Pose::MediaPipeManager>();
    manager.movementScaleX = 1.0f;
    manager.movementScaleY = 0.5f;
    manager.solutionTemplate = [&](World& w) -> SceneObject& {
        auto& o = w.CreateObject("PoseSolution");
        o.AddComponent<::Pose::PoseTrackingSolution_Halvex>().detector = std::make_unique<::Pose::ReplayPoseDetector>(*recording);
        return o;
    };
    auto& view = driver.world.CreateObject("DebugView").AddComponent<Orvalis::DisplayKinect>();
    view.portal = &rig.root;
    driver.Step();
    manager.Init();

    ASSERT_TRUE(driver.StepUntilWithin([&] { return hub.IsConnected(); }, std::chrono::seconds(5))) << "the first sample reaches the hub";
    // The hub has the sample now; one more frame lets the head take it over.
    driver.Step();
    const float startX = rig.head.GetTransform().Position().x;
    Image start = Shot("start.png");
    ASSERT_TRUE(driver.StepUntilWithin([&] { return manager.solution && !manager.solution->IsPlaying(); }, std::chrono::seconds(5)))
        << "the recording plays to its end";
    driver.Step(2);
    const float endX = rig.head.GetTransform().Position().x;
    Image end = Shot("end.png");
    // The replay runs on the wall clock: a slow frame may have let the next sample in.
    EXPECT_LT(startX, -0.15f) << "the viewer starts at the left, as recorded";
    // No sample follows the last one, so the end is held to 1e-4, while the start gets only a
    // bound.
    EXPECT_NEAR(endX, 0.3f, 1e-4f) << "and ends at the right";
    EXPECT_NE(start.pixels, end.pixels) << "the eye camera's picture changes with the head";

    // The view has been in the world since before the first frame; it is this key that makes it
    // draw.
    driver.PressKey(view.displayKey);
    driver.Step(2);
    Image debug = Shot("debug-view.png");
    EXPECT_NE(debug.pixels, end.pixels) << "the debug view writes over the picture";
}
