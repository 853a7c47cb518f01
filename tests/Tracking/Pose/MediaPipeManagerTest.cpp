/*
 * Feeds hand-made landmarks to the pose manager and reads the resulting skeleton from the network
 * hub on the portal. The fixture prepares the portal's configuration and hub; Start adds the
 * manager with known scales, initialises it and lets its routines run for a few frames. A sample
 * passed to LandmarksReceived reaches the hub with the next step, so a test steps before it looks.
 * The last test goes without Start, to watch a tracker that is switched off in the application's
 * settings.
 */
#include "Tracking/Pose/MediaPipeManager.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"
#include "Tracking/Pose/PoseTrackingSolution_Halvex.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using Pose::MediaPipeManager;
using Pose::NormalizedLandmarks;

// Fills the landmarks the hub's joints are checked against: 0 for the head, 15 for the left hand,
// 16 for the right. The right wrist has no presence, whatever the caller passes.
NormalizedLandmarks Nose(float x, float y, std::optional<float> wristPresence = 1.0f)
{
    NormalizedLandmarks l(Pose::LandmarkCount);
    l[0] = { x, y, 0.3f, 1.0f };
    l[15] = { 0.6f, 0.7f, 0.0f, wristPresence };
    l[16] = { 0.4f, 0.7f, 0.0f, std::nullopt };
    return l;
}

// A portal whose first safe area is centred 1.2 m up, and the tracker with
// the mapping the checks use. The test thread plays the detector's.
struct MediaPipeManagerTest : ::testing::Test {
    engine::TestDriver d;
    engine::SceneObject& portal { d.world.CreateObject("Portal") };
    Orvalis::HalvexPortalNetwork& hub { portal.AddComponent<Orvalis::HalvexPortalNetwork>() };
    engine::SceneObject& rig { d.world.CreateObject("TrackingRig") };
    MediaPipeManager* manager { nullptr };

    MediaPipeManagerTest()
    {
        auto& config = portal.AddComponent<Orvalis::HalvexPortalConfig>();
        // The component stays off and serves as a holder of the values below; the corner heights
        // 0.7 and 1.7 put the centre at 1.2.
        config.SetEnabled(false);
        config.screenSafeAreas.resize(1);
        config.screenSafeAreas[0].A = { -0.6f, 0.7f, 0.0f };
        config.screenSafeAreas[0].C = { -0.6f, 1.7f, 0.0f };
    }

    MediaPipeManager& Start()
    {
        manager = &rig.AddComponent<MediaPipeManager>();
        manager->movementScaleX = 1.0f;
        manager->movementScaleY = 0.5f;
        // The solution gets no detector here, so samples come only from the test.
        manager->solutionTemplate = [](engine::World& w) -> engine::SceneObject& {
            auto& o = w.CreateObject("PoseSolution");
            o.AddComponent<Pose::PoseTrackingSolution_Halvex>();
            return o;
        };
        d.Step();
        manager->Init();
        d.Step(3);
        return *manager;
    }

    void Orientation(engine::ScreenOrientation o) { engine::ScreenSize::Of(d.world).orientation = o; }
    glm::vec3 HubJoint(std::shared_ptr<Orvalis::SkeletonJoint> Orvalis::SkeletonData::*joint) const
    {
        // shared_ptr has no ->* operator, so the member pointer is applied to the raw pointer.
        return (hub.trackersInfo->at(0)->bodies.at(0)->bodyData.get()->*joint)->position;
    }
};

void ExpectNear(glm::vec3 a, glm::vec3 b, const char* what)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a[k], b[k], 1e-5f) << what << " (axis " << k << ")";
    }
}

}

// For the nose at (0.75, 0.25) landscape gives x = (0.75 - 0.5) * 1 = 0.25 and y = 1.2 + (0.5 -
// 0.25) * 0.5 = 1.325; the default offset then takes 0.2 off the height. Portrait uses image y for
// x, 0.25 - 0.5 = -0.25, and image x for the height, 1.2 + (0.5 - 0.75) * 0.5 = 1.075.
TEST_F(MediaPipeManagerTest, TheNoseBecomesTheHeadInThePortalsFrame)
{
    MediaPipeManager& m = Start();
    ASSERT_TRUE(m.halvexConfig && m.halvexNetwork) << "the routines find the set-up component and the hub";
    struct Case {
        const char* what;
        engine::ScreenOrientation orientation;
        glm::vec3 offset, head;
    };
    const Case cases[] {
        { "landscape, no head offset", engine::ScreenOrientation::LandscapeLeft, { 0, 0, 0 }, { 0.25f, 1.325f, -1.5f } },
        { "landscape with the default head offset", engine::ScreenOrientation::LandscapeRight, { 0, -0.2f, 0 }, { 0.25f, 1.125f, -1.5f } },
        { "portrait swaps the image's axes", engine::ScreenOrientation::Portrait, { 0, 0, 0 }, { -0.25f, 1.075f, -1.5f } },
    };
    for (const Case& c : cases) {
        Orientation(c.orientation);
        m.headOffset = c.offset;
        m.LandmarksReceived(Nose(0.75f, 0.25f));
        d.Step();
        ExpectNear(HubJoint(&Orvalis::SkeletonData::head), c.head, c.what);
    }
    const auto& body = *hub.trackersInfo->at(0)->bodies.at(0);
    EXPECT_EQ(body.sensorId, 0) << "the tracker's body is sensor 0";
    EXPECT_EQ(body.bodyData->head->confidence, 1.0f) << "the head is always sure";
    EXPECT_EQ(body.bodyData->leftHand->confidence, 1.0f) << "the left hand takes its wrist's presence";
    EXPECT_EQ(body.bodyData->rightHand->confidence, 0.0f) << "a wrist with no presence gives confidence 0";
    EXPECT_EQ(body.bodyData->torso->position, glm::vec3(0.0f)) << "the joints the detector does not give stay at the origin";
    EXPECT_TRUE(hub.IsConnected()) << "the tracker counts as the hub's external source";
}

TEST_F(MediaPipeManagerTest, OnlyTheNewestSampleOfAFrameIsApplied)
{
    MediaPipeManager& m = Start();
    Orientation(engine::ScreenOrientation::LandscapeLeft);
    m.headOffset = glm::vec3(0.0f);
    m.LandmarksReceived(Nose(0.5f, 0.5f));
    d.Step();
    m.LandmarksReceived(Nose(0.6f, 0.5f));
    m.LandmarksReceived(Nose(0.9f, 0.5f));
    d.Step();
    EXPECT_NEAR(HubJoint(&Orvalis::SkeletonData::head).x, 0.4f, 1e-5f) << "the second result of the frame is the current sample";
    // The previous set still holds the first frame's 0.5 - 0.5 = 0; had the 0.6 sample been
    // applied, it would read 0.1.
    EXPECT_NEAR(hub.prevBodyInfo->at(0)->bodies.at(0)->bodyData->head->position.x, 0.0f, 1e-5f)
        << "the first result of the frame never reached the hub";

    const auto before = hub.trackersInfo;
    m.solution->OnResult({});
    d.Step();
    EXPECT_EQ(hub.trackersInfo, before) << "a frame without a person leaves the hub's set as it was";
}

TEST_F(MediaPipeManagerTest, SwitchedOffTheTrackerGoesAfterWritingTheStandardDocument)
{
    // The setting has to be in place before the manager's first frame. The temporary stream closes
    // at the end of the statement, so the text is written out by then.
    std::ofstream(d.DataFolder() / "App.config") << "[General]\nUseMediaPipe=0\n";
    const auto orvalis = d.DataFolder() / "Orvalis.config";
    ASSERT_FALSE(std::filesystem::exists(orvalis)) << "no document before the start";
    // The Ref turns false once its component is destroyed, so it can still be tested then; a plain
    // reference would dangle.
    engine::Ref<MediaPipeManager> ref { &rig.AddComponent<MediaPipeManager>() };
    d.Step(2);
    EXPECT_TRUE(std::filesystem::exists(orvalis)) << "the standard document is written all the same";
    EXPECT_FALSE(ref) << "the switched-off tracker destroys itself";
}
