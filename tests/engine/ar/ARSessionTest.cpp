/*
 * Checks the AR layer against a simulated device whose pose, availability and depth support are
 * set by the tests. A rig builds the scene, then the device is aimed, the session is brought to
 * tracking and time is stepped until the floor has been seen long enough to become a plane. From
 * there the tests follow the plane through growth, reset, screen rays and hiding. The session
 * states, the depth modes and the camera picture have tests of their own. Pose changes reach the
 * camera and the planes through stepped frames, so a step belongs between aiming and checking.
 */
#include "engine/ar/ARCameraBackground.h"
#include "engine/ar/ARDevice.h"
#include "engine/ar/AROcclusionManager.h"
#include "engine/ar/ARPlane.h"
#include "engine/ar/ARPlaneManager.h"
#include "engine/ar/ARRaycastManager.h"
#include "engine/ar/ARSession.h"
#include "engine/ar/ARTrackedPoseDriver.h"
#include "engine/core/ScreenSize.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <vector>

namespace engine {
namespace {

// An AR rig as a scene sets it up: a session, an origin with the plane and
// raycast managers, and the tracked camera under the origin.
struct Rig {
    // Owns the world, and with it the components the pointers below refer to. They are good only
    // as long as the rig lives.
    TestDriver d;
    ARSession* session { nullptr };
    ARPlaneManager* planes { nullptr };
    ARRaycastManager* raycasts { nullptr };
    Camera* camera { nullptr };

    explicit Rig(bool sessionOn = true)
    {
        ScreenSize::Of(d.world).size = { 1080.0f, 1920.0f };
        auto& sessionObject = d.world.CreateObject("AR Session");
        session = &sessionObject.AddComponent<ARSession>();
        // Set before the first frame is stepped, so a rig built with the session off never runs a
        // frame with it on.
        session->SetEnabled(sessionOn);
        auto& origin = d.world.CreateObject("AR Origin");
        planes = &origin.AddComponent<ARPlaneManager>();
        raycasts = &origin.AddComponent<ARRaycastManager>();
        auto& eye = d.world.CreateObject("AR Camera");
        eye.SetParent(&origin, false);
        eye.SetTag("MainCamera");
        camera = &eye.AddComponent<Camera>();
        // Carries the device's pose over to the camera, which is why the tests aim the device and
        // never move the camera.
        eye.AddComponent<ARTrackedPoseDriver>();
    }
    ARDevice& Device() { return ARDevice::Of(d.world); }
    // A failed ASSERT leaves only this function, not the test that called it, so the callers check
    // the planes themselves afterwards.
    void Track() { ASSERT_TRUE(d.StepUntil([&] { return Device().State() == ARSessionState::SessionTracking; }, 10)) << "the session reaches tracking"; }
    // A second looking down at the floor from where a person stands holding the phone.
    void FindFloor();
    // The cast is there because the lookup is given a world that is not const. For the 1080 by
    // 1920 screen the centre is (540, 960).
    Vec2 ScreenCentre() const { return ScreenSize::Of(const_cast<World&>(d.world)).size * 0.5f; }
};

// Positive pitch looks down and negative pitch looks up.
constexpr float LookAtFloor = 45.0f;   // degrees down
constexpr float LookAtCeiling = -60.0f;

// The pose comes before tracking, so the floor is in view from the first tracked frame. The second
// that follows is the time the first detection case shows to be enough.
void Rig::FindFloor()
{
    Device().SetPose({ 0.0f, 1.4f, -2.0f }, 0.0f, LookAtFloor);
    Track();
    d.StepSeconds(1.0f);
}

TEST(ARPlaneDetection, TheFloorIsFoundOnceEnoughOfItWasSeen)
{
    struct Case {
        const char* name;
        bool sessionOn;
        float pitch;
        float seconds;
        bool found;
    };
    // Each row after the first changes one condition that finding the floor depends on: the time
    // spent looking, the direction, or the session itself.
    const Case cases[] = {
        { "a second looking at the floor", true, LookAtFloor, 1.0f, true },
        { "a glance at the floor", true, LookAtFloor, 0.1f, false },
        { "two seconds looking at the ceiling", true, LookAtCeiling, 2.0f, false },
        { "looking at the floor with the session off", false, LookAtFloor, 2.0f, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig(c.sessionOn);
        rig.Device().SetPose({ 0.0f, 1.4f, -2.0f }, 0.0f, c.pitch);
        // With the session off the device never reaches tracking, so waiting for it would fail the
        // case for the wrong reason.
        if (c.sessionOn) {
            rig.Track();
        }
        rig.d.StepSeconds(c.seconds);
        EXPECT_EQ(rig.planes->TrackableCount(), c.found ? 1 : 0) << "one floor plane once enough floor was seen, none before";
        if (c.found) {
            ARPlane& floor = *rig.planes->Trackables()[0];
            EXPECT_NEAR(floor.Center().y, 0.0f, 1e-5f) << "the plane lies on the floor";
            // With no yaw the device looks along +z from z = -2, so floor it has seen lies at a
            // greater z.
            EXPECT_GT(floor.Center().z, -2.0f) << "the plane's centre is ahead of the device, where it looked";
            EXPECT_GE(floor.Size().x * floor.Size().y, rig.Device().minPlaneArea) << "the plane covers at least the area needed to find it";
        }
    }
}

TEST(ARPlaneDetection, ThePlaneGrowsAsMoreFloorIsSeenAndGoesOnReset)
{
    Rig rig;
    rig.FindFloor();
    ASSERT_EQ(rig.planes->TrackableCount(), 1) << "the floor is found";
    // The id and size are copied before the device turns, because the same plane is read again
    // after it has grown.
    const uint64_t id = rig.planes->Trackables()[0]->TrackableId();
    const Vec2 before = rig.planes->Trackables()[0]->Size();

    // Turns from the present pose and keeps the pitch, so the floor stays in view while new parts
    // of it come in from the right.
    rig.Device().Turn(70.0f, 0.0f);
    rig.d.StepSeconds(1.0f);
    ASSERT_EQ(rig.planes->TrackableCount(), 1) << "still one floor";
    EXPECT_EQ(rig.planes->Trackables()[0]->TrackableId(), id) << "the same plane grows, no second one";
    EXPECT_GT(rig.planes->Trackables()[0]->Size().x, before.x) << "looking to the right widens the plane";

    rig.session->Reset();
    // Two frames are far shorter than the 0.1 s glance that finds nothing, so the floor cannot
    // have been found again by the time it is counted.
    rig.d.Step(2);
    EXPECT_EQ(rig.planes->TrackableCount(), 0) << "a reset session forgets its planes";
}

TEST(ARRaycast, FromTheScreenCentreHitsTheFloorOrMissesAtTheCeiling)
{
    struct Case {
        const char* name;
        float pitch;
        bool hits;
    };
    const Case cases[] = {
        { "looking down at the floor", LookAtFloor, true },
        { "looking up at the ceiling", LookAtCeiling, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        // The floor is found first in both cases, so the miss at the ceiling comes from the ray's
        // direction and not from a missing plane.
        rig.FindFloor();
        ASSERT_EQ(rig.planes->TrackableCount(), 1) << "the floor is found";
        rig.Device().SetPose({ 0.0f, 1.4f, -2.0f }, 0.0f, c.pitch);
        // Lets the camera take the new pose. Without this frame the ray would still start from the
        // old one, and the ceiling case would hit the floor.
        rig.d.Step();

        std::vector<ARRaycastHit> hits;
        EXPECT_EQ(rig.raycasts->Raycast(rig.ScreenCentre(), hits), c.hits) << "the centre ray meets the floor only when looking down";
        if (c.hits) {
            ASSERT_EQ(hits.size(), 1u);
            // 1.4 m up, 45 degrees down: 1.4 m ahead on the floor, 1.4 * sqrt(2) from the
            // camera; screen rays start on the near clip plane.
            EXPECT_NEAR(hits[0].pose.position.x, 0.0f, 1e-3f) << "straight ahead";
            EXPECT_NEAR(hits[0].pose.position.y, 0.0f, 1e-4f) << "on the floor";
            // The device stands at z = -2, and 1.4 m ahead of that is -0.6.
            EXPECT_NEAR(hits[0].pose.position.z, -0.6f, 1e-3f) << "1.4 m ahead of the device";
            EXPECT_NEAR(hits[0].distance, 1.9799f - rig.camera->nearClipPlane, 1e-3f) << "the distance along the ray";
            // Turning the up axis by the hit's rotation gives the plane's normal, which points
            // straight up for a floor.
            const Vec3 up = hits[0].pose.rotation * Math::Up;
            EXPECT_NEAR(up.y, 1.0f, 1e-5f) << "the pose stands upright on the floor";
            EXPECT_EQ(hits[0].trackableId, rig.planes->Trackables()[0]->TrackableId()) << "the hit names the floor plane";
            EXPECT_EQ(hits[0].hitType, TrackableType::PlaneWithinPolygon) << "inside the plane's outline";
        }
    }
}

TEST(ARPlaneVisibility, AHiddenPlaneKeepsItsCollider)
{
    Rig rig;
    rig.FindFloor();
    ASSERT_EQ(rig.planes->TrackableCount(), 1) << "the floor is found";
    // Held across the hiding on purpose of the checks below: it is the same plane that must turn
    // invisible and still be hit.
    ARPlane& floor = *rig.planes->Trackables()[0];

    rig.planes->SetTrackablesActive(false);
    rig.d.Step();
    EXPECT_FALSE(floor.IsVisible()) << "hidden planes are not drawn";
    RaycastHit hit;
    // Starts 1 m above the plane's centre and points straight down, well within the 5 m the rays
    // are allowed.
    const Ray down { floor.Center() + Vec3 { 0.0f, 1.0f, 0.0f }, { 0.0f, -1.0f, 0.0f } };
    ASSERT_TRUE(Physics::Raycast(down, hit, 5.0f, LayerBit(rig.planes->planeLayer))) << "a physics ray on the plane layer still hits the hidden plane";
    EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f) << "the collider's top is the floor";
    // The mask is turned round to take in each layer but the plane's, so a hit here would mean the
    // collider also sits on another layer.
    EXPECT_FALSE(Physics::Raycast(down, hit, 5.0f, ~LayerBit(rig.planes->planeLayer))) << "the plane's collider is on the plane layer only";
}

TEST(ARSessionState, WalksTheAvailabilityStates)
{
    using S = ARSessionState;
    struct Case {
        const char* name;
        ARAvailability availability;
        bool install;
        bool sessionOn;
        std::vector<S> walk;
    };
    // Each row gives the whole list of states in order. "Unsupported" has a session switched on
    // and must still stop there, while "services missing" must wait in NeedsInstall until an
    // install is asked for.
    const std::vector<Case> cases {
        { "supported, checked only", ARAvailability::Supported, false, false, { S::CheckingAvailability, S::Ready } },
        { "unsupported, even with a session", ARAvailability::Unsupported, false, true, { S::CheckingAvailability, S::Unsupported } },
        { "services missing", ARAvailability::NeedsInstall, false, false, { S::CheckingAvailability, S::NeedsInstall } },
        { "services missing, then installed", ARAvailability::NeedsInstall, true, false,
          { S::CheckingAvailability, S::NeedsInstall, S::Installing, S::Ready } },
        { "a session on a supported device", ARAvailability::Supported, false, true,
          { S::CheckingAvailability, S::Ready, S::SessionInitializing, S::SessionTracking } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver d;
        ARDevice& device = ARDevice::Of(d.world);
        device.availability = c.availability;
        std::vector<S> seen;
        // Added before the check is started, so the first change is recorded too.
        auto connection = device.stateChanged.Add([&](S s) { seen.push_back(s); });
        EXPECT_EQ(device.State(), S::None) << "nothing is known before the check";
        ARSession::CheckAvailability(d.world);
        ARSession* session = nullptr;
        // The session comes after the check has been asked for and before any frame runs, so its
        // start has to wait for the answer.
        if (c.sessionOn) {
            session = &d.world.CreateObject("AR Session").AddComponent<ARSession>();
        }
        d.Step(4);
        // The four frames above have brought the device to NeedsInstall by now, and the install
        // goes on from there.
        if (c.install) {
            device.Install();
            d.Step(2);
        }
        // Comparing the whole list also catches a state that is repeated or comes in between.
        EXPECT_EQ(seen, c.walk) << "the states come in this order";
        // Keeps out the unsupported row, which has a session that never tracks. The state is read
        // straight after the switch-off, with no frame in between, and the Ready it causes comes
        // too late to be part of `seen`.
        if (session && device.State() == S::SessionTracking) {
            session->SetEnabled(false);
            EXPECT_EQ(device.State(), S::Ready) << "a stopped session leaves the device ready";
        }
    }
}

TEST(AROcclusion, GivesTheRequestedDepthWhereTheDeviceHasDepth)
{
    struct Case {
        const char* name;
        bool depthSupported;
        EnvironmentDepthMode requested;
        EnvironmentDepthMode current;
        bool smoothing;
    };
    // The last row is the one where the given mode differs from the requested one: without depth
    // the device falls back to Disabled.
    const Case cases[] = {
        { "medium on a device with depth", true, EnvironmentDepthMode::Medium, EnvironmentDepthMode::Medium, true },
        { "best on a device with depth", true, EnvironmentDepthMode::Best, EnvironmentDepthMode::Best, true },
        { "disabled", true, EnvironmentDepthMode::Disabled, EnvironmentDepthMode::Disabled, false },
        { "medium on a device without depth", false, EnvironmentDepthMode::Medium, EnvironmentDepthMode::Disabled, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver d;
        ARDevice::Of(d.world).depthSupported = c.depthSupported;
        auto& occlusion = d.world.CreateObject("AR Camera").AddComponent<AROcclusionManager>();
        occlusion.requestedEnvironmentDepthMode = c.requested;
        // Smoothing is asked for whenever a depth mode is, so the row without depth requests it
        // too and must not get it.
        occlusion.environmentDepthTemporalSmoothingRequested = c.requested != EnvironmentDepthMode::Disabled;
        EXPECT_EQ(occlusion.CurrentEnvironmentDepthMode(), c.current) << "the depth mode the device gives";
        EXPECT_EQ(occlusion.EnvironmentDepthTemporalSmoothingEnabled(), c.smoothing) << "smoothing only with depth";
    }
}

TEST(ARCameraBackground, TheRoomIsDrawnBehindTheSceneWhileTheBackgroundIsOn)
{
    Rig rig;
    auto& background = rig.camera->Owner().AddComponent<ARCameraBackground>();
    rig.d.Step();
    // The room has a layer of its own, and the culling masks checked below split the drawing
    // between the two cameras by this bit.
    const unsigned roomBit = LayerBit(background.roomLayer);
    // The list comes in drawing order, so the picture has to stand before the AR camera or it
    // would cover the scene.
    auto cameras = Camera::AllCameras(rig.d.world);
    ASSERT_EQ(cameras.size(), 2u) << "the AR camera and the camera picture draw";
    EXPECT_EQ(cameras[0]->cullingMask, roomBit) << "the picture, drawn first, shows the room alone";
    EXPECT_EQ(cameras[1], rig.camera) << "the scene draws over the picture";
    // Clearing the depth alone leaves the colours of the picture in place while the scene is drawn
    // over them.
    EXPECT_EQ(rig.camera->clearFlags, CameraClearFlags::Depth) << "the AR camera keeps the picture behind it";
    EXPECT_EQ(rig.camera->cullingMask & roomBit, 0u) << "the AR camera leaves the room to the picture";
    ASSERT_NE(rig.d.world.FindObject("AR Virtual Room"), nullptr) << "the room stands while the background is on";

    // Switching off must undo what switching on did: the extra camera leaves the list, the AR
    // camera's clearing is restored and the room can no longer be found.
    background.SetEnabled(false);
    rig.d.Step();
    EXPECT_EQ(Camera::AllCameras(rig.d.world).size(), 1u) << "without the background only the AR camera draws";
    EXPECT_EQ(rig.camera->clearFlags, CameraClearFlags::Skybox) << "the AR camera gets its own clearing back";
    EXPECT_EQ(rig.d.world.FindObject("AR Virtual Room"), nullptr) << "the room is hidden with the background";
}

}
}
