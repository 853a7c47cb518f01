/*
 * Checks how AppUIManager moves between the studio and AR, and how the depth setting reaches the
 * occlusion manager and the car's shadow. The fixture builds the scene by hand, with the AR
 * session and origin switched off, and wires the same objects into the gestures and the manager. A
 * test then changes mode, poses the scripted AR device and steps frames until tracking and floor
 * detection have caught up. The gesture controller places and scales the content root that holds
 * the car, so positions are read from the root and visibility from the car.
 */
#include "AppManagerFixture.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppUIManager.h"
#include "Interaction/InteractionController.h"
#include "Vehicles/CarAnimated.h"

#include "engine/ar/ARCameraBackground.h"
#include "engine/ar/ARDevice.h"
#include "engine/ar/AROcclusionManager.h"
#include "engine/ar/ARPlaneManager.h"
#include "engine/ar/ARSession.h"
#include "engine/ar/ARTrackedPoseDriver.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScreenSize.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using engine::EnvironmentDepthMode;
using engine::Vec3;
using Mode = AppUIManager::AppARMode;

// The showroom controller with the studio camera, a car with its shadow
// under the content root, the gestures, the AR loading panel and an AR rig
// as the showroom scene sets it up: the session and the origin (plane
// manager, tracked camera with its picture and occlusion) off until AR starts.
struct ARStartFixture : AppManagerFixture {
    AppUIManager* ui { nullptr };
    InteractionController* gestures { nullptr };
    engine::SceneObject* root { nullptr };
    CarAnimated* car { nullptr };
    engine::Camera* studioCamera { nullptr };
    engine::Camera* arCamera { nullptr };
    engine::ARSession* session { nullptr };
    engine::ARCameraBackground* background { nullptr };
    engine::AROcclusionManager* occlusion { nullptr };
    engine::SceneObject* origin { nullptr };
    engine::SceneObject* loading { nullptr };

    ARStartFixture()
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        // A fixed screen size gives the touch positions in the tests a known centre, here 540 by
        // 960.
        engine::ScreenSize::Of(d.world).size = { 1080.0f, 1920.0f };
        d.world.CreateObject("Analytics").AddComponent<Analytics>();
        root = &d.world.CreateObject("Root");
        auto& carObject = root->CreateChild("Car");
        car = &carObject.AddComponent<CarAnimated>();
        // The shadow is a child of the car, so it can be switched off on its own while the car
        // stays visible.
        car->shadow = &carObject.CreateChild("Shadow");
        auto& studioEye = d.world.CreateObject("StudioCamera");
        studioEye.SetTag("MainCamera");
        studioCamera = &studioEye.AddComponent<engine::Camera>();
        loading = &d.world.CreateObject("LoadingAR");
        loading->SetActive(false);

        auto& sessionObject = d.world.CreateObject("AR Session");
        session = &sessionObject.AddComponent<engine::ARSession>();
        session->SetEnabled(false);
        sessionObject.SetActive(false);
        origin = &d.world.CreateObject("XR Origin");
        auto& planes = origin->AddComponent<engine::ARPlaneManager>();
        auto& eye = origin->CreateChild("AR Camera");
        eye.SetTag("MainCamera");
        arCamera = &eye.AddComponent<engine::Camera>();
        eye.AddComponent<engine::ARTrackedPoseDriver>();
        background = &eye.AddComponent<engine::ARCameraBackground>();
        background->SetEnabled(false);
        occlusion = &eye.AddComponent<engine::AROcclusionManager>();
        // Switched off once its children exist, which takes the AR camera down with it. Both
        // cameras carry the MainCamera tag, so at the start only the studio one is active under
        // it.
        origin->SetActive(false);

        gestures = &d.world.CreateObject("Gestures").AddComponent<InteractionController>();
        gestures->arCamera = arCamera;
        gestures->view3DCamera = studioCamera;
        gestures->arPlaneManager = &planes;
        // The mask has one bit per layer: a plane layer of 3 would give 8. Only that bit is set,
        // so the gestures' raycasts are limited to the planes' layer.
        gestures->planeLayerMask = 1u << planes.planeLayer;

        auto& host = d.world.CreateObject("Showroom");
        // The host stays inactive while its fields are filled, so the manager first becomes active
        // with all its references in place.
        host.SetActive(false);
        ui = &host.AddComponent<AppUIManager>();
        ui->rootSceneObject = root;
        ui->view3DCamera = studioCamera;
        ui->interactionController = gestures;
        ui->arSessionComponent = session;
        ui->arCameraBackground = background;
        ui->xrOrigin = origin;
        ui->arCamera = arCamera;
        ui->occlusionManager = occlusion;
        ui->loadingARUI = loading;
        host.SetActive(true);
        // The two managers each hold a current car of their own, so both have to be set.
        ui->currentCar = car;
        app->currentCar = car;
    }

    // Gives a running total, as nothing in these tests clears the events: one AR start counts 1,
    // and a second one later in the same test counts 2.
    long Events(const std::string& name) const
    {
        return std::count_if(analytics->events.begin(), analytics->events.end(), [&](auto& e) { return e.name == name; });
    }
    engine::ARDevice& Device() { return engine::ARDevice::Of(d.world); }
};

TEST_F(ARStartFixture, EnteringARStartsTheSessionAndTheCarWaitsForTheFirstFloor)
{
    d.Step();
    // No frame is stepped between this call and the checks after it, so the whole switch has to
    // happen within the call. Only tracking and placing the car may take further frames.
    ui->ChangeMode(Mode::CarDisplayAR, false);
    EXPECT_TRUE(session->IsEnabled() && session->Owner().ActiveSelf()) << "the session runs";
    EXPECT_TRUE(origin->ActiveSelf() && arCamera->Owner().ActiveInHierarchy()) << "the AR camera is up";
    EXPECT_TRUE(background->IsEnabled()) << "the camera picture is behind the scene";
    EXPECT_FALSE(studioCamera->Owner().ActiveSelf()) << "the studio camera gave way";
    EXPECT_FALSE(car->Owner().ActiveSelf()) << "the car waits to be placed";
    EXPECT_TRUE(loading->ActiveSelf()) << "the loading panel shows";
    EXPECT_EQ(Events("ActivateAR"), 1) << "the start is reported";
    EXPECT_EQ(app->userCam.Get(), &arCamera->Owner()) << "the user looks through the AR camera";
    EXPECT_EQ(gestures->interactionMode, InteractionController::AR);

    // Looking at the floor from where a person holds the phone.
    Device().SetPose({ 0.0f, 1.4f, -2.0f }, 0.0f, 45.0f);
    // An assertion, because without a tracking session the checks on placing the car would mean
    // nothing.
    ASSERT_TRUE(d.StepUntil([&] { return Device().State() == engine::ARSessionState::SessionTracking; }, 20)) << "the session tracks";
    d.Step();
    EXPECT_FALSE(loading->ActiveSelf()) << "the loading panel goes once the session tracks";
    ASSERT_TRUE(d.StepUntil([&] { return car->Owner().ActiveSelf(); }, 150)) << "the car is put on the floor once it is found";
    EXPECT_NEAR(root->GetTransform().Position().y, 0.0f, 1e-3f) << "the car stands on the floor";
    // Measured after the placing, because the scale depends on where the car ended up. A view
    // tilted down by 45 degrees from a height of 1.4 meets the floor about 1.4 ahead, which is
    // roughly 1.98 away from the camera.
    const float distance = glm::distance(arCamera->GetTransform().Position(), root->GetTransform().Position());
    EXPECT_NEAR(root->GetTransform().LocalScale().x, InteractionController::IdealScale(distance), 1e-3f) << "scaled to its distance";
    EXPECT_TRUE(Logged("[InteractionController] Raycast hit plane, applying position"));

    // Hidden planes keep their colliders: two fingers dragged up the screen still move the car along the floor.
    EXPECT_FALSE(gestures->arPlaneManager->TrackablesActive()) << "without the car view open the planes are not shown";
    const Vec3 placed = root->GetTransform().Position();
    const engine::Vec2 centre = engine::ScreenSize::Of(d.world).size * 0.5f;
    // The fingers start 200 apart and keep that distance throughout, so the movement is a pure
    // drag with no pinch or twist to change scale or rotation.
    d.TouchDown(0, centre - engine::Vec2 { 100.0f, 0.0f });
    d.TouchDown(1, centre + engine::Vec2 { 100.0f, 0.0f });
    d.Step();
    for (int i = 1; i <= 4; ++i) {
        // The offset is counted from the starting point and not from the last position: 40, 80,
        // 120 and then 160 up the screen, the same for both fingers.
        const engine::Vec2 up { 0.0f, 40.0f * static_cast<float>(i) };
        d.TouchMove(0, centre + up - engine::Vec2 { 100.0f, 0.0f });
        d.TouchMove(1, centre + up + engine::Vec2 { 100.0f, 0.0f });
        d.Step();
    }
    d.TouchUp(0, centre);
    d.TouchUp(1, centre);
    d.Step();
    // The camera looks along +z, so dragging up the screen pushes the car away from it. The margin
    // of 0.1 keeps jitter from passing as a drag.
    EXPECT_GT(root->GetTransform().Position().z, placed.z + 0.1f) << "the car went further along the hidden floor";
    EXPECT_NEAR(root->GetTransform().Position().y, placed.y, 1e-5f) << "and kept its height";

    ui->ChangeMode(Mode::CarDisplayAR, true);
    EXPECT_EQ(Events("ActivateAR"), 1) << "a running session is not started again";
    EXPECT_TRUE(car->Owner().ActiveSelf()) << "and the car stays";

    ui->ChangeMode(Mode::CarDisplay3D, false);
    EXPECT_FALSE(session->IsEnabled() || session->Owner().ActiveSelf()) << "the studio stops the session";
    EXPECT_FALSE(origin->ActiveSelf());
    EXPECT_FALSE(background->IsEnabled());
    EXPECT_TRUE(studioCamera->Owner().ActiveSelf()) << "the studio camera is back";
    // Compared without tolerance: the studio sets position and scale afresh, so nothing of the AR
    // placing or the drag may remain.
    EXPECT_EQ(root->GetTransform().Position(), Vec3 { 0.0f }) << "the root is back at the origin";
    EXPECT_EQ(root->GetTransform().LocalScale(), Vec3 { ui->initScale3dMode }) << "at the studio's scale";

    // Takes no target mode: it picks the opposite of the current one, so it leads to AR only
    // because the studio is showing.
    ui->SwitchMode();
    EXPECT_EQ(ui->mode, Mode::CarDisplayAR) << "the AR button goes back to AR";
    EXPECT_EQ(Events("ActivateAR"), 2) << "and starts the session anew";
    EXPECT_FALSE(car->Owner().ActiveSelf()) << "the car waits to be placed again";
}

TEST_F(ARStartFixture, DepthQualityAsksForTheModeAndTheShadowFollowsTheStoredSetting)
{
    struct Case {
        EnvironmentDepthMode mode;
        bool depthStored;
        bool smoothing;
        bool shadow;
    };
    // Smoothing follows the requested mode and is on for all but Disabled, while the shadow
    // follows the stored setting alone. The last row separates the two: no depth is requested, yet
    // the shadow is hidden because the setting is on.
    const Case cases[] = {
        { EnvironmentDepthMode::Disabled, false, false, true },
        { EnvironmentDepthMode::Fastest, false, true, true },
        { EnvironmentDepthMode::Medium, true, true, false },
        { EnvironmentDepthMode::Best, true, true, false },
        { EnvironmentDepthMode::Disabled, true, false, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        // Stored before the quality is set, because SetDepthQuality is the call that applies the
        // setting to the shadow.
        app->SetDepthActivated(c.depthStored);
        ui->SetDepthQuality(c.mode);
        EXPECT_EQ(occlusion->requestedEnvironmentDepthMode, c.mode) << "the session is asked for the mode";
        EXPECT_EQ(occlusion->environmentDepthTemporalSmoothingRequested, c.smoothing) << "smoothing with any depth";
        EXPECT_EQ(car->shadow->ActiveSelf(), c.shadow) << "the shadow shows exactly without the stored depth setting";
    }

    ui->occlusionManager.Reset();
    // The last row left the setting on and the shadow hidden. Showing it again makes the check
    // count: a call that still did its work would hide it.
    car->shadow->SetActive(true);
    ui->SetDepthQuality(EnvironmentDepthMode::Best);
    EXPECT_TRUE(car->shadow->ActiveSelf()) << "without an occlusion manager nothing changes";
}

TEST_F(ARStartFixture, TheShowroomStartsWithMediumDepthWhenTheSettingIsOn)
{
    // Stored before the first step, since the showroom reads the setting as it starts. The test
    // never calls SetDepthQuality, so the mode must come from that start.
    app->SetDepthActivated(true);
    d.Step();
    EXPECT_EQ(occlusion->requestedEnvironmentDepthMode, EnvironmentDepthMode::Medium) << "the stored setting asks for medium depth";
}

}
