/*
 * Plays touch gestures into a small studio scene and checks the orbit camera, the cockpit look and
 * the passage between them. The fixture builds car, camera, view managers and user interface once;
 * Build then rescales and replaces the camera for a new case. A gesture helper sends touches and
 * steps the world so that the controller sees movement from frame to frame, and leaves the fingers
 * down until Lift. Whether the user is seated is held by the user interface, and the controller
 * reacts to that flag, so a test that loops over seated cases must call Leave before Build.
 */
#include "../AppManagement/AppManagerFixture.h"

#include "AppManagement/AppUIManager.h"
#include "Interaction/ARViewPositionningManager.h"
#include "Interaction/CameraViewPositionningManager.h"
#include "Interaction/InteractionController.h"
#include "Interaction/ViewPositionningManager.h"
#include "Vehicles/CarAnimated.h"

#include "engine/core/SceneObject.h"
#include "engine/core/ScreenSize.h"
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using engine::Vec2;
using engine::Vec3;

// Compares by the length of the difference, not per component, and prints both vectors when they
// are too far apart.
void ExpectNear(Vec3 a, Vec3 b, const std::string& what, float tolerance = 1e-3f)
{
    EXPECT_LT(glm::length(a - b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                             << ", " << b.z << ")";
}

// The 3D studio with a car of two seats under a content root of scale k, the
// studio camera on an orbit of 4 k at 30 degrees of elevation in front of the
// car's orbit target, the view positioning manager and the gestures. The
// orbit target is the driver viewpoint's height less 0.5 m and its depth plus
// 0.3 m on the car's axis: (0, 0.6, 0.5) k.
struct InteractionControllerTest : AppManagerFixture {
    AppUIManager* ui { nullptr };
    InteractionController* gestures { nullptr };
    engine::Camera* camera { nullptr };
    engine::SceneObject* root { nullptr };
    CarAnimated* car { nullptr };
    float k { 1.0f };

    // In units of the root scale: with k = 0.25 the camera starts 1 m from the target.
    static constexpr float StartDistance = 4.0f;
    static constexpr float StartElevation = 30.0f;

    InteractionControllerTest() { Build(1.0f, { 1080.0f, 1920.0f }); }

    void Build(float rootScale, Vec2 screen)
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        k = rootScale;
        engine::ScreenSize::Of(d.world).size = screen;
        // The scene is created on the first call only, from the constructor. Later calls keep the
        // same objects and change just the screen, the scale and the camera's place.
        if (!root) {
            root = &d.world.CreateObject("Root");
            auto& carObject = d.world.CreateObject("Car");
            carObject.SetParent(root);
            car = &carObject.AddComponent<CarAnimated>();
            auto& driver = d.world.CreateObject("Driver");
            driver.SetParent(&carObject);
            // Target() holds numbers worked out from this viewpoint, 1.1 - 0.5 = 0.6 and 0.2 + 0.3
            // = 0.5, so the two must be changed together.
            driver.GetTransform().SetLocalPosition({ -0.4f, 1.1f, 0.2f });
            car->driverView = &driver;
            // The order matters: the seat test takes index 0 as the driver and 1 as the passenger.
            car->seatPoses = { { "Driver", { -0.4f, 1.1f, 0.2f }, { 0.0f, 0.0f, 0.0f } }, { "Passenger", { 0.4f, 1.1f, 0.2f }, { 0.0f, 0.0f, 0.0f } } };
            camera = &d.world.CreateObject("StudioCamera").AddComponent<engine::Camera>();
            // The cockpit tests expect this value to be kept while seated and restored on leaving.
            camera->fieldOfView = 40.0f;

            auto& views = d.world.CreateObject("Views");
            auto& studioViews = views.AddComponent<CameraViewPositionningManager>();
            studioViews.cameraObj = &camera->Owner();
            auto& arViews = views.AddComponent<ARViewPositionningManager>();
            auto& facade = views.AddComponent<ViewPositionningManager>();
            facade.cameraViewPositionningManager = &studioViews;
            facade.arViewPositionningManager = &arViews;

            gestures = &d.world.CreateObject("Gestures").AddComponent<InteractionController>();
            gestures->view3DCamera = camera;

            auto& host = d.world.CreateObject("Showroom");
            // The component is added and wired while its object is inactive, so its references are
            // in place by the time the object is switched on.
            host.SetActive(false);
            ui = &host.AddComponent<AppUIManager>();
            ui->rootSceneObject = root;
            ui->view3DCamera = camera;
            ui->interactionController = gestures;
            host.SetActive(true);
            ui->currentCar = car;
            app->currentCar = car;
            app->userCam = &camera->Owner();
        }
        // Car and viewpoint are children of the root, so this one scale shrinks seats, orbit
        // target and distances alike.
        root->GetTransform().SetLocalScale(Vec3 { k });
        OrbitAt(0.0f, StartElevation);
    }

    // The camera put on the orbit of 4 k at these angles, looking at the target; the next frame takes the orbit from it.
    void OrbitAt(float azimuth, float elevation)
    {
        const float e = elevation * engine::Math::Deg2Rad;
        const float a = azimuth * engine::Math::Deg2Rad;
        // Azimuth 0 lies on the car's +z side and 90 on its +x side. With k = 1, azimuth 0 and
        // elevation 30 the offset is 4 * (0, 0.5, 0.866), which puts the camera at (0, 2.6,
        // 3.964).
        const Vec3 at = Target() + StartDistance * k * Vec3 { std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a) };
        camera->GetTransform().SetPositionAndRotation(at, engine::Math::LookRotation(Target() - at));
        // Must come after the camera is placed and before the step: the reset makes the next frame
        // read the orbit back from the camera's pose.
        gestures->ResetOrbit();
        d.Step();
    }

    // Out of the seat, the flight back over.
    void Leave()
    {
        // Does nothing when nobody is seated, so loops can call it before their first row too.
        if (ui->IsDriverView()) {
            ui->SetDriverView(false, nullptr);
            d.StepSeconds(1.0f);
        }
    }

    // Holds as long as the root stays unmoved and unturned, since only the scale is applied.
    Vec3 Target() const { return Vec3 { 0.0f, 0.6f, 0.5f } * k; }
    Vec2 Screen() { return engine::ScreenSize::Of(d.world).size; }
    Vec2 Centre() { return Screen() * 0.5f; }

    // One finger down at the centre, moved by `by` over two frames, held.
    void Drag(Vec2 by)
    {
        // The touch gets a frame of its own first, so that the moves after it have a start
        // position to be measured from.
        d.TouchDown(0, Centre());
        d.Step();
        d.TouchMove(0, Centre() + by * 0.5f);
        d.Step();
        d.TouchMove(0, Centre() + by);
        d.Step();
    }

    // Two fingers level about the centre, `from` pixels apart, moved to `to`
    // apart (in steps, so each frame sees a move); the fingers stay down.
    void Pinch(float from, float to, int steps = 4)
    {
        const Vec2 c = Centre();
        d.TouchDown(0, c - Vec2 { from * 0.5f, 0.0f });
        d.TouchDown(1, c + Vec2 { from * 0.5f, 0.0f });
        d.Step();
        for (int i = 1; i <= steps; ++i) {
            // Even steps of the distance: 400 to 200 in four steps gives 350, 300, 250 and 200
            // pixels. The midpoint stays at the centre, so a pinch on its own asks for no slide.
            const float apart = from + (to - from) * static_cast<float>(i) / static_cast<float>(steps);
            d.TouchMove(0, c - Vec2 { apart * 0.5f, 0.0f });
            d.TouchMove(1, c + Vec2 { apart * 0.5f, 0.0f });
            d.Step();
        }
    }

    void Lift(int fingers = 1)
    {
        // The fingers go up together before a single step, so no frame sees one finger left over
        // from a pinch, which would look like a drag.
        for (int f = 0; f < fingers; ++f) {
            d.TouchUp(f, Centre());
        }
        d.Step();
    }

    void Seat()
    {
        // Sits down through the user interface, without a pinch, so the camera's orbit distance
        // plays no part in it.
        ui->SetDriverView(true, nullptr);
        d.Step();
    }
};

}

// The full width stands for 180 degrees and the full height for 120: 540 of 1080 pixels turn 90,
// and 480 of 1920 raise by 30. Half the height is 60, so from 30 the unclamped results would be 90
// and -30, and the limits make them 85 and 3. Screen y grows upwards, so a drag down has a
// negative y.
TEST_F(InteractionControllerTest, OrbitStartsFromTheCameraAndADragTurnsItWithinTheElevationLimits)
{
    EXPECT_TRUE(gestures->orbitInitialized) << "the first studio frame takes the orbit from the camera";
    EXPECT_NEAR(gestures->orbitDistance, StartDistance, 1e-3f);
    EXPECT_NEAR(gestures->orbitElevation, StartElevation, 1e-3f);
    EXPECT_NEAR(gestures->orbitAzimuth, 0.0f, 1e-3f);

    struct Case {
        const char* name;
        Vec2 by; // pixels on a 1080 x 1920 screen
        float azimuth;
        float elevation;
    };
    const Case cases[] = {
        { "half the width to the right turns 90 degrees", { 540.0f, 0.0f }, 90.0f, 30.0f },
        { "a quarter of the height down raises by 30", { 0.0f, -480.0f }, 0.0f, 60.0f },
        { "half the height down stops at the top", { 0.0f, -960.0f }, 0.0f, 85.0f },
        { "half the height up stops just above the floor", { 0.0f, 960.0f }, 0.0f, 3.0f },
        { "left and up together", { -270.0f, 240.0f }, -45.0f, 15.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the angles back directly, so the rows do not add up; the distance is not touched by
        // a drag and stays at 4.
        gestures->orbitAzimuth = 0.0f;
        gestures->orbitElevation = StartElevation;
        Drag(c.by);
        EXPECT_NEAR(gestures->orbitAzimuth, c.azimuth, 1e-3f) << "the azimuth follows the width dragged";
        EXPECT_NEAR(gestures->orbitElevation, c.elevation, 1e-3f) << "the elevation follows the height dragged, within 3..85";
        const float e = c.elevation * engine::Math::Deg2Rad;
        const float a = c.azimuth * engine::Math::Deg2Rad;
        const Vec3 expected = Target() + StartDistance * Vec3 { std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a) };
        ExpectNear(camera->GetTransform().Position(), expected, "the camera stands on the orbit");
        ExpectNear(camera->GetTransform().Forward(), glm::normalize(Target() - expected), "the camera looks at the target");
        EXPECT_TRUE(gestures->isRotationUsed && gestures->isCarMoved) << "a drag counts as turning and moving the view";
        Lift();
        EXPECT_FALSE(gestures->oneFingerRotateActive) << "lifting the finger ends the drag";
    }
}

// Spread ratio 200 / 400 = 0.5 gives 4 / 0.5 = 8. Ratio 0.25 would give 16 and is held at 12. With
// k = 0.25 the start is 1 m, the same ratio would give 4 m, and the bound is 12 * 0.25 = 3 m.
TEST_F(InteractionControllerTest, PinchScalesTheOrbitDistanceWithinItsBoundsTimesTheRootScale)
{
    struct Case {
        const char* name;
        float rootScale;
        float from, to; // finger distances, pixels
        float distance; // in units of the root scale
    };
    const Case cases[] = {
        { "fingers closing to half doubles the distance", 1.0f, 400.0f, 200.0f, 8.0f },
        { "closing further stops at the far bound", 1.0f, 400.0f, 100.0f, 12.0f },
        { "spreading by a quarter comes closer", 1.0f, 400.0f, 500.0f, 3.2f },
        { "the far bound of a small car is small too", 0.25f, 400.0f, 100.0f, 12.0f },
        { "a small car's pinch in the same proportion", 0.25f, 400.0f, 500.0f, 3.2f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Puts the orbit back to 4 k, the start from which the expected distances are worked out.
        Build(c.rootScale, { 1080.0f, 1920.0f });
        Pinch(c.from, c.to);
        EXPECT_NEAR(gestures->orbitDistance, c.distance * k, 1e-3f) << "distance = start / (spread ratio), clamped to 1.2..12 k";
        EXPECT_NEAR(glm::distance(camera->GetTransform().Position(), Target()), c.distance * k, 1e-3f) << "the camera follows";
        EXPECT_NEAR(gestures->pivotZOffset, 0.0f, 1e-4f) << "fingers whose midpoint stays put slide no pivot";
        EXPECT_FALSE(ui->IsDriverView()) << "no seat beyond the entry distance";
        Lift(2);
    }
}

TEST_F(InteractionControllerTest, TwoFingersSlidingAlongTheCarMoveThePivotTheOtherWay)
{
    // Looking along the car from its side, the car's forward axis (+z) runs across the screen.
    OrbitAt(90.0f, 10.0f);
    // Projects two points one metre apart on the car's axis; their difference gives both the axis'
    // direction on screen and the pixels per metre there.
    const Vec3 a = camera->WorldToScreenPoint(Target());
    const Vec3 b = camera->WorldToScreenPoint(Target() + Vec3 { 0.0f, 0.0f, 1.0f });
    const Vec2 forward { b.x - a.x, b.y - a.y };
    const float perMetre = glm::length(forward);
    // Also guards the division below: a direction of no length could not be normalised into a
    // finger shift.
    ASSERT_GT(perMetre, 1.0f) << "the car's axis shows on screen";

    const Vec2 c = Centre();
    const Vec2 shift = glm::normalize(forward) * (perMetre * 0.1f); // a tenth of a metre on screen
    d.TouchDown(0, c - Vec2 { 100.0f, 0.0f });
    d.TouchDown(1, c + Vec2 { 100.0f, 0.0f });
    d.Step();
    // Both fingers move by the same shift, so their spread stays at 200 pixels and only the
    // midpoint travels. A shift worth 0.1 m must move the pivot by -3 * 0.1 = -0.3.
    d.TouchMove(0, c - Vec2 { 100.0f, 0.0f } + shift);
    d.TouchMove(1, c + Vec2 { 100.0f, 0.0f } + shift);
    d.Step();
    EXPECT_NEAR(gestures->pivotZOffset, -0.3f, 1e-3f) << "three times the distance on the car, against the fingers";
    EXPECT_NEAR(gestures->orbitDistance, StartDistance, 1e-3f) << "an unchanged spread keeps the distance";
}

TEST_F(InteractionControllerTest, PinchingInToTheEntryDistanceSitsInTheNearestSeat)
{
    struct Case {
        const char* name;
        float rootScale;
        float azimuth; // the side the camera comes from
        const char* seat;
    };
    const Case cases[] = {
        { "from the left, the driver's seat", 1.0f, -60.0f, "Driver" },
        { "from the right, the passenger's", 1.0f, 60.0f, "Passenger" },
        { "a small car, from the left", 0.25f, -60.0f, "Driver" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The row before ends seated. The user has to be out, with the flight over, before Build
        // and OrbitAt place the camera for the next orbit.
        Leave();
        Build(c.rootScale, { 1080.0f, 1920.0f });
        // The driver's seat is at x -0.4 and negative azimuths lie on the -x side, so -60 is
        // nearest to the driver and 60 to the passenger.
        OrbitAt(c.azimuth, StartElevation);

        // 4 k / (300 / 112) = 1.493 k: just beyond the entry distance.
        Pinch(112.0f, 300.0f);
        EXPECT_NEAR(gestures->orbitDistance, 1.4933f * k, 1e-3f);
        EXPECT_FALSE(ui->IsDriverView()) << "beyond 1.4 k the orbit stays outside";
        // Ends the first pinch, so that the next one measures its spread from its own 112 pixels.
        Lift(2);
        // Starts from 1.4933 k: divided by 340 / 112 = 3.036 that would be about 0.49 k, well past
        // the entry distance of 1.4 k.
        Pinch(112.0f, 340.0f);
        EXPECT_TRUE(ui->IsDriverView()) << "at 1.4 k or nearer the pinch enters a seat";
        auto* seat = ui->activeDriverSeat.Get();
        ASSERT_NE(seat, nullptr);
        EXPECT_EQ(seat->Name(), "SeatAnchorHelper");
        EXPECT_FALSE(seat->ActiveSelf()) << "the seat anchor is hidden";
        const int index = std::string(c.seat) == "Driver" ? 0 : 1;
        ExpectNear(seat->GetTransform().Position(), car->GetSeatWorldPose(index).position, std::string("the anchor sits at the ") + c.seat);
        // The controller's own look state is checked one frame after the user interface's flag is
        // set.
        d.Step();
        EXPECT_TRUE(gestures->driverLookActiveState) << "the cockpit look follows the driver-view flag";
        EXPECT_FALSE(gestures->autoEnterArmed) << "entering disarms the automatic entry";
        Lift(2);
    }
}

TEST_F(InteractionControllerTest, OnTheTrunkOrbitPinchingInNeverEntersASeat)
{
    gestures->SetTrunkOrbit(true);
    d.Step();
    // A ratio of 10 would bring 4 down to 0.4, held at 1.2. That is nearer than the 1.4 at which a
    // normal orbit enters a seat, so it is the trunk orbit that prevents it.
    Pinch(100.0f, 1000.0f);
    EXPECT_NEAR(gestures->orbitDistance, 1.2f, 1e-3f) << "the near bound holds";
    EXPECT_FALSE(ui->IsDriverView()) << "the trunk orbit never sits in a seat";
}

// The field of view is the entry value over the spread ratio: 88 / 1.25 = 70.4, while 88 / 8 = 11
// is held at 25. Ratio 0.9 gives 97.8, held at 95 and still short of the exit at 1.2 * 95 = 114.
// The landscape values are 0.68 times the portrait ones: 59.84, 17 and 64.6.
TEST_F(InteractionControllerTest, CockpitFieldOfViewKeepsToItsBoundsInPortraitAndLandscape)
{
    struct Case {
        const char* name;
        Vec2 screen;
        float from, to;
        float entryFov;
        float fov;
    };
    const Case cases[] = {
        { "portrait enters at 88", { 1080.0f, 1920.0f }, 100.0f, 100.0f, 88.0f, 88.0f },
        { "portrait pinch-out to 1.25 narrows", { 1080.0f, 1920.0f }, 400.0f, 500.0f, 88.0f, 70.4f },
        { "portrait stops at 25", { 1080.0f, 1920.0f }, 100.0f, 800.0f, 88.0f, 25.0f },
        { "portrait stops at 95 short of the exit", { 1080.0f, 1920.0f }, 500.0f, 450.0f, 88.0f, 95.0f },
        { "landscape enters at 59.84", { 1920.0f, 1080.0f }, 100.0f, 100.0f, 59.84f, 59.84f },
        { "landscape stops at 17", { 1920.0f, 1080.0f }, 100.0f, 800.0f, 59.84f, 17.0f },
        { "landscape stops at 64.6 short of the exit", { 1920.0f, 1080.0f }, 500.0f, 450.0f, 59.84f, 64.6f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Leave();
        Build(1.0f, c.screen);
        Seat();
        EXPECT_NEAR(camera->fieldOfView, c.entryFov, 1e-3f) << "entering the seat sets the entry field of view";
        EXPECT_NEAR(gestures->driverBaseFov, 40.0f, 1e-3f) << "the studio's own field of view is kept";
        // Rows with equal distances check only the entry value, so no touch is sent.
        if (c.from != c.to) {
            Pinch(c.from, c.to);
        }
        EXPECT_NEAR(camera->fieldOfView, c.fov, 1e-3f) << "fov = entry / spread ratio, within the bounds of the orientation";
        EXPECT_TRUE(ui->IsDriverView()) << "within the overshoot the user stays seated";
        Lift(2);
    }
}

TEST_F(InteractionControllerTest, TurningTheDeviceInTheSeatKeepsTheRelativeZoom)
{
    Seat();
    // Ratio 2 halves the entry value of 88 to 44. That half, not the 44 itself, has to survive the
    // turn: in landscape it means 0.5 * 59.84 = 29.92.
    Pinch(200.0f, 400.0f);
    ASSERT_NEAR(camera->fieldOfView, 44.0f, 1e-3f);
    EXPECT_NEAR(gestures->driverFovRatio, 0.5f, 1e-4f);
    Lift(2);
    // Only the screen size changes and no finger is down, so the controller must notice the new
    // orientation by itself in the next frame.
    engine::ScreenSize::Of(d.world).size = { 1920.0f, 1080.0f };
    d.Step();
    EXPECT_NEAR(camera->fieldOfView, 0.5f * 59.84f, 1e-3f) << "half the landscape entry field of view";
    engine::ScreenSize::Of(d.world).size = { 1080.0f, 1920.0f };
    d.Step();
    EXPECT_NEAR(camera->fieldOfView, 44.0f, 1e-3f) << "and back";
}

// The turn shrinks with the field of view: 540 of 1080 pixels are 90 degrees at 88, and 90 * 44 /
// 88 = 45 at 44. Down is a positive pitch: a quarter of the height is 120 / 4 = 30. Dragging 1900
// pixels up would give -118.75 and is held at -80.
TEST_F(InteractionControllerTest, CockpitDragLooksAroundLessWhenZoomedIn)
{
    Seat();
    // Lets the camera come to rest in the seat before the test sets its rotation by hand.
    d.StepSeconds(1.0f);
    camera->GetTransform().SetRotation(engine::Math::Identity());
    struct Case {
        const char* name;
        float fov;
        Vec2 by;
        float yaw, pitch;
    };
    const Case cases[] = {
        { "half the width at the entry fov turns 90", 88.0f, { 540.0f, 0.0f }, 90.0f, 0.0f },
        { "zoomed to half, the same drag turns 45", 44.0f, { 540.0f, 0.0f }, 45.0f, 0.0f },
        { "dragging a quarter of the height down looks down 30", 88.0f, { 0.0f, -480.0f }, 0.0f, 30.0f },
        { "dragging up the whole height stops looking up at 80", 88.0f, { 0.0f, 1900.0f }, 0.0f, -80.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The second row expects 45 although the first one ended at 90, so a drag has to start
        // from the camera's present rotation and not from the look angles left over.
        camera->GetTransform().SetRotation(engine::Math::Identity());
        camera->fieldOfView = c.fov;
        Drag(c.by);
        EXPECT_NEAR(gestures->lookYaw, c.yaw, 1e-3f);
        EXPECT_NEAR(gestures->lookPitch, c.pitch, 1e-3f);
        ExpectNear(camera->GetTransform().Forward(), engine::Math::Euler(c.pitch, c.yaw, 0.0f) * engine::Math::Forward, "the camera looks that way");
        Lift();
    }
}

TEST_F(InteractionControllerTest, WidePinchOutInTheSeatFliesBackToThePreEntryOrbit)
{
    OrbitAt(-50.0f, 20.0f);
    // 4 / (400 / 100) = 1, inside the entry distance, so the pinch ends in a seat. The azimuth of
    // -50 and elevation of 20 held before it are what the exit must bring back.
    Pinch(100.0f, 400.0f);
    ASSERT_TRUE(ui->IsDriverView());
    Lift(2);
    d.StepSeconds(1.0f);
    EXPECT_NEAR(gestures->preEnterAzimuth, -50.0f, 1e-3f);

    // 88 / (0.75) = 117.3 > 1.2 x 95.
    Pinch(400.0f, 300.0f);
    EXPECT_FALSE(ui->IsDriverView()) << "the pinch-out left the seat";
    EXPECT_FALSE(gestures->driverLookActiveState);
    EXPECT_NEAR(camera->fieldOfView, 40.0f, 1e-3f) << "the studio's field of view is back";
    EXPECT_NEAR(gestures->orbitDistance, 4.0f, 1e-3f) << "the exit orbit stands at 4 k";
    EXPECT_TRUE(gestures->autoEnterArmed) << "the exit re-arms the automatic entry";
    Lift(2);
    // The orbit values are right at once, but the camera itself needs the flight's time to get
    // there; the wider tolerance of 0.02 leaves room for its end.
    d.StepSeconds(1.0f);
    const float e = 20.0f * engine::Math::Deg2Rad;
    const float a = -50.0f * engine::Math::Deg2Rad;
    // The angles are those from before the entry, but the distance is the exit's 4 k and not the 1
    // reached by the pinch.
    const Vec3 expected = Target() + 4.0f * Vec3 { std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a) };
    ExpectNear(camera->GetTransform().Position(), expected, "the camera flew back to the orbit it left", 0.02f);
    auto* helper = gestures->exitPoseHelper.Get();
    ASSERT_NE(helper, nullptr);
    EXPECT_EQ(helper->Name(), "OrbitExitPoseHelper");
    EXPECT_FALSE(helper->ActiveSelf()) << "the exit pose helper is hidden";
}

TEST_F(InteractionControllerTest, TheNormalViewCommandInTheSeatLeavesByTheSmoothExit)
{
    Seat();
    d.StepSeconds(1.0f);
    ASSERT_TRUE(gestures->driverLookActiveState);
    // No step follows before the look state is read, so the exit has to be taken within this call
    // and not in a later frame.
    ui->SetDriverView(false, nullptr);
    EXPECT_FALSE(gestures->driverLookActiveState) << "the normal-view command went through the smooth exit";
    d.StepSeconds(1.0f);
    EXPECT_NEAR(glm::distance(camera->GetTransform().Position(), Target()), 4.0f, 0.02f) << "at the exit distance, not the saved pose";
}
