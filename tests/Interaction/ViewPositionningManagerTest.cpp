/*
 * Checks how a showroom is viewed from chosen points on a car, through a facade that hands calls
 * to an AR or a studio variant according to the controller's mode. In AR the phone is fixed and
 * the content root moves, turns and scales to bring a viewpoint to it; in the studio the camera
 * moves instead. Moves happen at once or ease over frames, and the tests step the world to reach a
 * known point of an ease. Scale overrides, saved poses and plane-height resets share state in the
 * AR variant, so the order of the calls in a test is part of what it checks.
 */
#include "Interaction/ARViewPositionningManager.h"
#include "Interaction/CameraViewPositionningManager.h"
#include "Interaction/ViewPositionningManager.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace engine;
using Mode = AppUIManager::AppARMode;

// The blend factor of the last step of a 51-step move: p = 1.02 on the S-curve.
constexpr float LastMoveBlend = 0.9990134f;
// Frames a 51-step move needs at 0.02 s a frame (the first step runs on the call).
constexpr int MoveFrames = 51;
// Steps of the 101-step scale ease after the call: the snap comes with the last one.
constexpr int ScaleFrames = 101;

// Returns a result that prints both vectors when a check fails. The comparison includes equality,
// so a tolerance of 0 asks for an exact match, and a vector with NaN in it fails at any tolerance.
testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tolerance)
{
    if (glm::length(actual - expected) <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not within "
                                       << tolerance << " of (" << expected.x << ", " << expected.y << ", " << expected.z
                                       << ")";
}

// The absolute value is needed because q and -q are the same rotation. The tolerance applies to 1
// - |dot|, the cosine of half the angle, and not to the angle itself: the default 1e-4 lets
// through about 1.6 degrees, and 1e-6 about 0.16.
testing::AssertionResult SameRotation(Quat actual, Quat expected, float tolerance = 1e-4f)
{
    float d = std::fabs(glm::dot(actual, expected));
    if (1.0f - d <= tolerance) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "rotations differ (|dot| = " << d << ")";
}

// Drops the height so that only headings are compared, whatever the pitch. The vector must not be
// vertical, as nothing would be left to normalize.
Vec3 Flat(Vec3 v) { return glm::normalize(Vec3 { v.x, 0.0f, v.z }); }

// A showroom: an AppManager with its content root, the controller (whose
// mode each test sets), a tracked AR camera tagged as the main camera, the
// studio camera, a plane holder, and the facade with both variants. The car
// under the root is turned a half turn, as a loaded car is.
struct ViewPositionningTest : ::testing::Test {
    // Declared first because the initialisers of the objects below use its world, and members are
    // initialised in the order of their declaration.
    TestDriver d;
    AppManager* app { nullptr };
    AppUIManager* ui { nullptr };
    SceneObject& root { d.world.CreateObject("Root") };
    SceneObject& car { root.CreateChild("Car") };
    SceneObject& arCamera { d.world.CreateObject("ARCamera") };
    SceneObject& studioCamera { d.world.CreateObject("StudioCamera") };
    SceneObject& planes { d.world.CreateObject("Planes") };
    ViewPositionningManager* facade { nullptr };
    ARViewPositionningManager* ar { nullptr };
    CameraViewPositionningManager* studio { nullptr };

    ViewPositionningTest()
    {
        app = &d.world.CreateObject("AppManager").AddComponent<AppManager>();
        car.GetTransform().SetLocalRotation(Math::AngleAxis(180.0f, Math::Up));

        auto& showroom = d.world.CreateObject("Showroom");
        // The object stays inactive until the controller has its root, so the controller does not
        // become active without one.
        showroom.SetActive(false);
        ui = &showroom.AddComponent<AppUIManager>();
        ui->rootSceneObject = &root;
        showroom.SetActive(true);

        arCamera.SetTag("MainCamera");
        arCamera.AddComponent<Camera>();
        arCamera.GetTransform().SetPositionAndRotation({ 0.4f, 1.3f, -2.5f }, Math::AngleAxis(25.0f, Math::Up));
        studioCamera.GetTransform().SetPositionAndRotation({ 0.0f, 1.0f, -6.0f }, Math::Identity());

        auto& host = d.world.CreateObject("ViewPositionning");
        facade = &host.AddComponent<ViewPositionningManager>();
        ar = &host.AddComponent<ARViewPositionningManager>();
        studio = &host.AddComponent<CameraViewPositionningManager>();
        ar->cameraObj = &arCamera;
        ar->planeManager = &planes;
        studio->cameraObj = &studioCamera;
        facade->arViewPositionningManager = ar;
        facade->cameraViewPositionningManager = studio;
        // Runs one frame once the references are assigned, so that a test begins with components
        // that have already been through a step.
        d.Step();
    }

    // A viewpoint on the car: where an eye stands (car space) and its heading.
    Transform& Viewpoint(const std::string& name, Vec3 localPosition, float localYaw)
    {
        auto& object = car.CreateChild(name);
        object.GetTransform().SetLocalPosition(localPosition);
        object.GetTransform().SetLocalRotation(Math::AngleAxis(localYaw, Math::Up));
        return object.GetTransform();
    }

    // An inactive plane stands for one that is not tracked. The planes lie off to the side at x 1
    // and z 2, so a root that copied more than the height would be noticed. Creation order matters
    // when two planes are equally near.
    SceneObject& Plane(const std::string& name, float height, bool active = true)
    {
        auto& plane = planes.CreateChild(name);
        plane.GetTransform().SetPosition({ 1.0f, height, 2.0f });
        plane.SetActive(active);
        return plane;
    }

    Transform& Root() { return root.GetTransform(); }
    Transform& Phone() { return arCamera.GetTransform(); }
};

// Routing: which variant each facade call reaches in each mode.

struct RoutingCase {
    const char* name;
    std::optional<Mode> mode; // none: no controller in the scene
    bool movesStudioCamera;
    bool servesRootState;
    bool servesCameraSave;
};

class FacadeRoutingTest : public ViewPositionningTest, public ::testing::WithParamInterface<RoutingCase> { };

TEST_P(FacadeRoutingTest, EachModeReachesItsVariant)
{
    const auto& c = GetParam();
    if (c.mode) {
        ui->mode = *c.mode;
    } else {
        d.world.Destroy(ui->Owner());
        d.Step();
        ASSERT_EQ(AppUIManager::instance(), nullptr) << "the controller is gone";
    }
    auto& seat = Viewpoint("Seat", { -0.4f, 1.1f, 0.2f }, 0.0f);
    Vec3 seatBefore = seat.Position();
    Vec3 studioBefore = studioCamera.GetTransform().Position();

    // The facade has two forms of this call. This one takes the viewpoint, whether the height may
    // change, the offset and whether to reset to a plane, and it moves at once. The longer one has
    // the eased flag third, the plane reset fourth, then the offset and an optional look-at
    // target. The neighbouring flags are easy to swap.
    facade->SetCameraPosition(seat, true, Vec3 { 0.0f }, false);
    if (c.movesStudioCamera) {
        EXPECT_TRUE(Near(studioCamera.GetTransform().Position(), seatBefore, 1e-5f)) << "the studio camera stands at the seat";
        EXPECT_TRUE(Near(Root().Position(), Vec3 { 0.0f }, 1e-6f)) << "the root stays put in the studio";
    } else {
        EXPECT_TRUE(Near(studioCamera.GetTransform().Position(), studioBefore, 1e-6f)) << "the studio camera stays put";
        EXPECT_TRUE(Near(seat.Position(), Phone().Position(), 1e-4f)) << "the root brings the seat to the phone";
    }

    Vec3 rootPosition = Root().Position();
    // The save comes before the override, so the saved scale is 1. The 5 m shift makes the two
    // outcomes differ: a served restore takes it back, an ignored one leaves it.
    facade->SaveRootState();
    facade->ScaleOverride(2.0f, false);
    Root().SetPosition(rootPosition + Vec3 { 5.0f, 0.0f, 0.0f });
    facade->RestoreRootState();
    if (c.servesRootState) {
        EXPECT_FLOAT_EQ(Root().LocalScale().x, 1.0f) << "the restore gives back the scale from before the override";
        EXPECT_TRUE(Near(Root().Position(), rootPosition, 1e-5f)) << "the restore gives back the saved position";
        // Restoring the root does not end the override: the recorded scale stays positive, while
        // -1 means that none is set.
        EXPECT_GT(ar->overrideScale, 0.0f) << "the override reached the AR variant";
    } else {
        EXPECT_FLOAT_EQ(Root().LocalScale().x, 1.0f) << "no scale override outside AR";
        EXPECT_FLOAT_EQ(ar->overrideScale, -1.0f) << "the override never reached the AR variant";
        EXPECT_TRUE(Near(Root().Position(), rootPosition + Vec3 { 5.0f, 0.0f, 0.0f }, 1e-5f)) << "no root restore outside AR";
    }

    Vec3 saved = studioCamera.GetTransform().Position();
    facade->SaveCameraPosition();
    // The 3 m lift separates a restore that was served from one that was ignored.
    studioCamera.GetTransform().SetPosition(saved + Vec3 { 0.0f, 3.0f, 0.0f });
    facade->RestoreCameraPosition();
    Vec3 expected = c.servesCameraSave ? saved : saved + Vec3 { 0.0f, 3.0f, 0.0f };
    EXPECT_TRUE(Near(studioCamera.GetTransform().Position(), expected, 1e-6f))
        << (c.servesCameraSave ? "the studio camera comes back" : "camera save and restore are ignored");
}

// The row names become part of the test names, so they must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Modes, FacadeRoutingTest,
    ::testing::Values(RoutingCase { "Studio", Mode::CarDisplay3D, true, false, true },
        RoutingCase { "AR", Mode::CarDisplayAR, false, true, false },
        RoutingCase { "Driving", Mode::CarDriving, false, false, false },
        RoutingCase { "Relay", Mode::RelayMR, false, false, false },
        RoutingCase { "ScanObject", Mode::ScanObject, false, false, false },
        RoutingCase { "NoController", std::nullopt, false, false, false }),
    [](const auto& info) { return std::string(info.param.name); });

// AR immediate moves: the viewpoint comes to the phone and looks its way.

struct ImmediateCase {
    const char* name;
    Vec3 viewpoint;
    float viewpointYaw;
    float rootYaw;
    float rootScale;
    bool changeVerticalPos;
};

class ARImmediateMoveTest : public ViewPositionningTest, public ::testing::WithParamInterface<ImmediateCase> { };

TEST_P(ARImmediateMoveTest, ViewpointLandsOnThePhone)
{
    const auto& c = GetParam();
    ui->mode = Mode::CarDisplayAR;
    Root().SetPositionAndRotation({ 0.2f, -0.1f, 0.7f }, Math::AngleAxis(c.rootYaw, Math::Up));
    Root().SetLocalScale(Vec3 { c.rootScale });
    auto& view = Viewpoint("View", c.viewpoint, c.viewpointYaw);
    // Read before the move, because a move that may not change the height has to leave the
    // viewpoint at this world height and match the phone in x and z alone.
    float viewHeight = view.Position().y;
    engine::Pose before { Root().Position(), Root().Rotation() };

    facade->SetCameraPosition(view, c.changeVerticalPos, Vec3 { 0.0f }, false);

    Vec3 phone = Phone().Position();
    Vec3 expected = c.changeVerticalPos ? phone : Vec3 { phone.x, viewHeight, phone.z };
    EXPECT_TRUE(Near(view.Position(), expected, 1e-4f)) << "the viewpoint stands where the phone is";
    EXPECT_TRUE(Near(Flat(view.Forward()), Flat(Phone().Forward()), 1e-4f)) << "the viewpoint looks the way the phone looks";
    EXPECT_FLOAT_EQ(Root().LocalScale().x, c.rootScale) << "an immediate move never scales";

    // Nothing in this test saved the root, so the restore shows that the immediate move stored the
    // old pose by itself. The eased-move test below relies on this to rewind the root.
    ar->RestoreRootState();
    EXPECT_TRUE(Near(Root().Position(), before.position, 1e-6f)) << "the move saved the pose from before the jump";
    EXPECT_TRUE(SameRotation(Root().Rotation(), before.rotation));
}

// The phone faces 25 degrees, and the rows ask for different turns. The seat faces 0 + 180 = 180,
// so the root turns by -155. The trunk faces 180 + 180 + 30, that is 30, and needs -5. The shrunk
// car's viewpoint faces -70 + 180 - 120 = -10 and needs +35, with its distance from the root
// reduced to a quarter.
INSTANTIATE_TEST_SUITE_P(Cases, ARImmediateMoveTest,
    ::testing::Values(ImmediateCase { "SeatWithHeight", { -0.4f, 1.1f, 0.2f }, 0.0f, 0.0f, 1.0f, true },
        ImmediateCase { "TrunkKeepsHeight", { 0.0f, 1.0f, -2.2f }, 180.0f, 30.0f, 1.0f, false },
        ImmediateCase { "ShrunkTurnedCar", { 1.5f, 0.8f, 1.0f }, -70.0f, -120.0f, 0.25f, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewPositionningTest, ARImmediateMoveOffsetShiftsThePointBroughtToThePhone)
{
    ui->mode = Mode::CarDisplayAR;
    // The car's half turn makes the viewpoint face the phone's heading less 180 + 25 degrees.
    auto& view = Viewpoint("View", { 0.0f, 1.0f, 1.0f }, 180.0f + 25.0f);
    Vec3 offset { 0.0f, 0.0f, 0.5f };
    // The viewpoint is at (0, 1, -1), so the shifted point is (0, 1, -0.5). With the phone at
    // (0.4, 1.3, -2.5), the root has to move by (0.4, 0.3, -2). Matching headings keep a turn out
    // of this sum.
    Vec3 shiftedBefore = view.Position() + offset;
    Vec3 rootBefore = Root().Position();

    facade->SetCameraPosition(view, true, offset, false);

    EXPECT_TRUE(Near(Flat(view.Forward()), Flat(Phone().Forward()), 1e-4f)) << "the heading still matches the phone";
    EXPECT_TRUE(Near(Root().Position(), rootBefore + (Phone().Position() - shiftedBefore), 1e-5f))
        << "with the headings already matching, the root moves by phone - (viewpoint + offset)";
}

// AR eased moves: the same end pose as the immediate move, reached at 0.999.

TEST_F(ViewPositionningTest, AREasedMoveEndsAtTheLastBlendOfTheImmediatePose)
{
    ui->mode = Mode::CarDisplayAR;
    Root().SetPositionAndRotation({ 0.5f, 0.0f, 1.5f }, Math::AngleAxis(-40.0f, Math::Up));
    auto& seat = Viewpoint("Seat", { -0.4f, 1.1f, 0.2f }, 10.0f);
    engine::Pose start { Root().Position(), Root().Rotation() };

    // The immediate move serves as the reference: its end pose is recorded, then the restore puts
    // the root back at the start, so both moves cover the same way.
    facade->SetCameraPosition(seat, true, Vec3 { 0.0f }, false);
    engine::Pose end { Root().Position(), Root().Rotation() };
    ar->RestoreRootState();

    facade->SetCameraPosition(seat, true, true, false, Vec3 { 0.0f });
    ASSERT_TRUE(ar->cameraMovementRoutine.IsRunning()) << "the eased move runs over the next frames";
    d.Step(MoveFrames - 1);
    EXPECT_TRUE(ar->cameraMovementRoutine.IsRunning()) << "the 51st step is still to come";
    d.Step(1);
    EXPECT_FALSE(ar->cameraMovementRoutine.IsRunning()) << "the move ends after its 51 steps";

    Vec3 expected = start.position + (end.position - start.position) * LastMoveBlend;
    EXPECT_TRUE(Near(Root().Position(), expected, 1e-4f)) << "the root stops at s(1.02) of the way";
    // The root travels about 4.3 m here, so the blend leaves it roughly 4 mm short. That is more
    // than the 1 mm tolerance, and a snap to the end would be caught.
    EXPECT_FALSE(Near(Root().Position(), end.position, 1e-3f)) << "no final snap to the end pose";
    EXPECT_TRUE(SameRotation(Root().Rotation(), Math::Nlerp(start.rotation, end.rotation, LastMoveBlend), 1e-6f));

    Vec3 settled = Root().Position();
    d.Step(10);
    EXPECT_TRUE(Near(Root().Position(), settled, 0.0f)) << "nothing moves the root after the end";
}

struct FlatMoveCase {
    const char* name;
    Vec3 phone;
    bool slides;
};

class AREasedFlatMoveTest : public ViewPositionningTest, public ::testing::WithParamInterface<FlatMoveCase> { };

// The viewpoint stands 3 m from the root horizontally. The farther phone is about 5.02 m away and
// the root just turns; the nearer one is about 1.08 m away, so the root also slides until the
// viewpoint is below the phone. The height flag is false in both cases.
TEST_P(AREasedFlatMoveTest, RootSlidesOnlyWhenThePhoneIsNearer)
{
    const auto& c = GetParam();
    ui->mode = Mode::CarDisplayAR;
    Phone().SetPosition(c.phone);
    Root().SetPosition({ 0.0f, -0.2f, 0.0f });
    auto& front = Viewpoint("Front", { 0.0f, 0.6f, 3.0f }, 180.0f);
    Vec3 rootStart = Root().Position();

    facade->SetCameraPosition(front, false, true, false, Vec3 { 0.0f });
    d.Step(MoveFrames);

    // The turn is eased too and stops at the last blend, so this tolerance is wider than the one
    // for immediate moves.
    EXPECT_TRUE(Near(Flat(front.Forward()), Flat(Phone().Forward()), 2e-3f)) << "the car turns to the phone's heading";
    EXPECT_FLOAT_EQ(Root().Position().y, rootStart.y) << "the root keeps its height";
    if (c.slides) {
        Vec3 under { Phone().Position().x, front.Position().y, Phone().Position().z };
        EXPECT_TRUE(Near(front.Position(), under, 0.01f)) << "the viewpoint comes under the phone";
    } else {
        EXPECT_TRUE(Near(Root().Position(), rootStart, 1e-6f)) << "the car only turns about its own origin";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AREasedFlatMoveTest,
    ::testing::Values(FlatMoveCase { "PhoneFarther", { 0.4f, 1.3f, -5.0f }, false },
        FlatMoveCase { "PhoneNearer", { 0.4f, 1.3f, -1.0f }, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewPositionningTest, AREasedMoveWithoutMainCameraChangesNothing)
{
    ui->mode = Mode::CarDisplayAR;
    arCamera.SetTag("Untagged");
    auto& seat = Viewpoint("Seat", { -0.4f, 1.1f, 0.2f }, 0.0f);
    // Together with the plane-reset flag below, this floor gives the root somewhere to go, so a
    // reset that ran in spite of the missing camera would show.
    Plane("Floor", -1.0f);

    facade->SetCameraPosition(seat, true, true, true, Vec3 { 0.0f });
    EXPECT_FALSE(ar->cameraMovementRoutine.IsRunning()) << "the move ends before its first step";
    // Long enough for a whole move and for the 40 frames that the plane tests allow the root to
    // settle.
    d.Step(MoveFrames + 40);
    EXPECT_TRUE(Near(Root().Position(), Vec3 { 0.0f }, 0.0f)) << "neither the move nor a plane reset touched the root";
    EXPECT_TRUE(SameRotation(Root().Rotation(), Math::Identity(), 0.0f));
}

TEST_F(ViewPositionningTest, DriverViewMoveAimsForTheScaleItsOverrideIsEasingTo)
{
    ui->mode = Mode::CarDisplayAR;
    Root().SetPositionAndRotation({ 0.2f, -0.4f, 1.2f }, Math::AngleAxis(15.0f, Math::Up));
    Root().SetLocalScale(Vec3 { 0.25f }); // the user shrank the car
    auto& seat = Viewpoint("Seat", { -0.4f, 1.1f, 0.2f }, 0.0f);

    // The cockpit at life size: the scale ease and the move start in the same frame.
    facade->ScaleOverride(1.0f, true);
    // The save follows the override, whose first step has already changed the scale slightly. This
    // is why the scale restored at the end is compared within 1e-3 and not exactly.
    facade->SaveRootState();
    // The move has to plan with the scale the ease will reach, not the current 0.25. Planned for
    // the small car, the seat would end up about 0.89 m from the phone, which is three quarters of
    // its 1.19 m distance from the root.
    facade->SetCameraPosition(seat, true, true, false, Vec3 { 0.0f });
    // The scale ease is the longer of the two, so waiting for it also finishes the 51-step move.
    d.Step(ScaleFrames);

    EXPECT_EQ(Root().LocalScale(), Vec3 { 1.0f }) << "the car is at life size";
    EXPECT_TRUE(Near(seat.Position(), Phone().Position(), 0.01f)) << "the seat is at the phone once both eases are done";
    EXPECT_TRUE(Near(Flat(seat.Forward()), Flat(Phone().Forward()), 2e-3f)) << "looking the phone's way";

    // The ease took its first step when it started, before the save.
    facade->RestoreRootState();
    EXPECT_NEAR(Root().LocalScale().x, 0.25f, 1e-3f) << "leaving gives back the shrunk car";
    EXPECT_TRUE(Near(Root().Position(), { 0.2f, -0.4f, 1.2f }, 1e-6f));
}

// Interrupting.

TEST_F(ViewPositionningTest, ANewARMoveStopsTheRunningOneWhereItStands)
{
    ui->mode = Mode::CarDisplayAR;
    auto& seat = Viewpoint("Seat", { -0.4f, 1.1f, 0.2f }, 0.0f);
    auto& trunk = Viewpoint("Trunk", { 0.0f, 1.0f, -2.3f }, 180.0f);

    facade->SetCameraPosition(seat, true, true, false, Vec3 { 0.0f });
    // Keeps its own copy of the handle, because the next move puts another routine in the field.
    RoutineHandle first = ar->cameraMovementRoutine;
    d.Step(15);
    Vec3 midway = Root().Position();
    EXPECT_FALSE(Near(midway, Vec3 { 0.0f }, 0.05f)) << "the first move is under way";

    facade->SetCameraPosition(trunk, true, true, false, Vec3 { 0.0f });
    EXPECT_FALSE(first.IsRunning()) << "the first move is stopped by the second";
    // The tolerance leaves room for the first step of the second move, which runs during the call.
    // A jump back to the origin would exceed it, as the root is more than 0.05 m away by now.
    EXPECT_TRUE(Near(Root().Position(), midway, 0.02f)) << "the second move starts from where the first stood";
    d.Step(MoveFrames);
    EXPECT_TRUE(Near(trunk.Position(), Phone().Position(), 0.01f)) << "the second move alone brings its viewpoint to the phone";
}

TEST_F(ViewPositionningTest, AnImmediateStudioMoveStopsTheEasedOne)
{
    ui->mode = Mode::CarDisplay3D;
    auto& seat = Viewpoint("Seat", { -0.4f, 1.1f, 0.2f }, 0.0f);
    auto& trunk = Viewpoint("Trunk", { 0.0f, 1.0f, -2.3f }, 180.0f);

    facade->SetCameraPosition(seat, true, true, false, Vec3 { 0.0f });
    d.Step(10);
    facade->SetCameraPosition(trunk, false, Vec3 { 0.0f }, false);
    // Waits for the length of a full move, so an ease that had survived would have had time to
    // pull the camera away from the trunk.
    d.Step(MoveFrames);
    EXPECT_TRUE(Near(studioCamera.GetTransform().Position(), trunk.Position(), 1e-5f)) << "the camera stays at the trunk";
    EXPECT_TRUE(SameRotation(studioCamera.GetTransform().Rotation(), trunk.Rotation())) << "and looks the trunk's way";
}

// Studio moves.

struct StudioCase {
    const char* name;
    bool eased;
    bool lookAt;
};

class StudioMoveTest : public ViewPositionningTest, public ::testing::WithParamInterface<StudioCase> { };

// In the studio the camera takes the viewpoint's full position, height included, although the
// height flag is false. The offset shifts the point looked at and not the camera, so the cases
// without a target pass the same offset and expect no effect from it.
TEST_P(StudioMoveTest, CameraTakesTheViewpointOrLooksAtTheTarget)
{
    const auto& c = GetParam();
    ui->mode = Mode::CarDisplay3D;
    Root().SetLocalScale(Vec3 { 0.25f });
    auto& usp = Viewpoint("Usp", { 2.0f, 1.5f, 2.0f }, 30.0f);
    auto& target = car.CreateChild("Wheel").GetTransform();
    target.SetLocalPosition({ 1.0f, 0.4f, 1.6f });
    Vec3 offset { 0.0f, 2.0f, 0.0f };
    Vec3 start = studioCamera.GetTransform().Position();

    facade->SetCameraPosition(usp, false, c.eased, false, offset, c.lookAt ? &target : nullptr);
    float blend = 1.0f;
    if (c.eased) {
        d.Step(MoveFrames);
        EXPECT_FALSE(studio->cameraMovementRoutine.IsRunning()) << "the eased move ends after its 51 steps";
        blend = LastMoveBlend;
    }
    auto& camera = studioCamera.GetTransform();
    EXPECT_TRUE(Near(camera.Position(), start + (usp.Position() - start) * blend, 1e-4f)) << "the camera stands at the viewpoint";
    if (c.lookAt) {
        // The offset shrinks with the content root (a quarter here).
        Vec3 aim = target.Position() + offset * 0.25f;
        EXPECT_TRUE(Near(camera.Forward(), glm::normalize(aim - usp.Position()), c.eased ? 3e-3f : 1e-4f))
            << "the camera looks at the target shifted by offset x root scale";
    } else {
        EXPECT_TRUE(SameRotation(camera.Rotation(), usp.Rotation(), c.eased ? 1e-5f : 1e-6f)) << "the camera takes the viewpoint's rotation";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StudioMoveTest,
    ::testing::Values(StudioCase { "Immediate", false, false }, StudioCase { "ImmediateLookAt", false, true },
        StudioCase { "Eased", true, false }, StudioCase { "EasedLookAt", true, true }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewPositionningTest, StudioRestoreBeforeAnySaveDoesNothing)
{
    ui->mode = Mode::CarDisplay3D;
    Vec3 before = studioCamera.GetTransform().Position();
    facade->RestoreCameraPosition();
    EXPECT_TRUE(Near(studioCamera.GetTransform().Position(), before, 0.0f)) << "no saved pose, no move";
}

// Scale override.

TEST_F(ViewPositionningTest, EasedScaleReachesItsTargetExactlyOnItsLastStep)
{
    ui->mode = Mode::CarDisplayAR;
    Root().SetLocalScale(Vec3 { 0.3f });
    facade->ScaleOverride(1.0f, true);
    d.Step(ScaleFrames - 1);
    EXPECT_NE(Root().LocalScale().x, 1.0f) << "one step before the end the scale is not there yet";
    EXPECT_GT(Root().LocalScale().x, 0.99f) << "but nearly";
    d.Step(1);
    EXPECT_EQ(Root().LocalScale(), Vec3 { 1.0f }) << "the ease ends with an exact, uniform scale";
    EXPECT_FALSE(ar->scaleRoutine.IsRunning());
    EXPECT_FLOAT_EQ(ar->originalScaleFactor, 0.3f) << "the override goes on after the ease";
}

TEST_F(ViewPositionningTest, TwoOverridesThenAnImmediateResetGiveBackTheFirstScale)
{
    ui->mode = Mode::CarDisplayAR;
    Root().SetLocalScale(Vec3 { 0.4f });
    facade->ScaleOverride(2.0f, true);
    d.Step(30);
    // Comes while the first ease is still running. The override must stop that ease and keep 0.4
    // as the scale to return to, not the value the ease had reached by now.
    facade->ScaleOverride(1.0f, false);
    EXPECT_EQ(Root().LocalScale(), Vec3 { 1.0f }) << "the second override applies at once";
    facade->ResetScaleOverride(false);
    EXPECT_EQ(Root().LocalScale(), Vec3 { 0.4f }) << "back to the scale from before the first override";
    // Lasts longer than what remained of the first ease, so one that was still alive would have
    // changed the scale by the end.
    d.Step(ScaleFrames);
    EXPECT_EQ(Root().LocalScale(), Vec3 { 0.4f }) << "the interrupted ease does not come back";
    EXPECT_FLOAT_EQ(ar->originalScaleFactor, -1.0f) << "the override has ended";
    EXPECT_FLOAT_EQ(ar->overrideScale, -1.0f);
}

TEST_F(ViewPositionningTest, AMoveStartedWithDesactivateScaleReturnsTheRootOnce)
{
    ui->mode = Mode::CarDisplayAR;
    Phone().SetPosition({ 0.4f, 1.3f, -8.0f }); // far: no slide of its own
    // Not the origin: a zero position reads as "none remembered".
    Root().SetPosition({ 0.3f, 0.0f, 0.8f });
    Root().SetLocalScale(Vec3 { 0.5f });
    Vec3 home = Root().Position();
    auto& front = Viewpoint("Front", { 0.0f, 0.6f, 2.0f }, 180.0f);

    facade->ScaleOverride(1.0f, false);
    Root().SetPosition({ 1.5f, 0.0f, -2.0f }); // the user drags the car
    // Eases the scale back to 0.5 but still holds the remembered position when the move starts on
    // the next line. Were the ease to finish first, the position would be forgotten and the move
    // would just turn the root.
    facade->DesactivateScale();
    facade->SetCameraPosition(front, false, true, false, Vec3 { 0.0f });
    d.Step(ScaleFrames);

    // The way home is (-1.2, 0, 2.8), and 0.9990134 of it takes the root to about (0.3012, 0,
    // 0.7972).
    EXPECT_TRUE(Near(Root().Position(), Vec3 { 1.5f, 0.0f, -2.0f } + (home - Vec3 { 1.5f, 0.0f, -2.0f }) * LastMoveBlend, 1e-4f))
        << "the root goes back to where it stood when the override began";
    EXPECT_EQ(Root().LocalScale(), Vec3 { 0.5f }) << "and back to its scale";
    EXPECT_FLOAT_EQ(ar->originalScaleFactor, -1.0f) << "the override has ended";

    Vec3 dragged { -1.0f, 0.0f, 1.0f };
    Root().SetPosition(dragged);
    // The same move again, from a new place. The first move used up the remembered position, so
    // the root has to stay where it was dragged.
    facade->SetCameraPosition(front, false, true, false, Vec3 { 0.0f });
    d.Step(MoveFrames);
    EXPECT_TRUE(Near(Root().Position(), dragged, 1e-6f)) << "the old position is forgotten: the root only turns";
}

// The position remembered by an override is used by one flat move at most,
// and only while the override or its immediate reset left it there.
enum class AfterOverride { ImmediateReset, EasedReset, OneMove };

struct RememberedCase {
    const char* name;
    AfterOverride after;
    bool returnsHome;
};

class RememberedPositionTest : public ViewPositionningTest, public ::testing::WithParamInterface<RememberedCase> { };

TEST_P(RememberedPositionTest, AFlatMoveReturnsTheRootOnlyWhileThePositionIsRemembered)
{
    const auto& c = GetParam();
    ui->mode = Mode::CarDisplayAR;
    Phone().SetPosition({ 0.4f, 1.3f, -8.0f }); // far: no slide of its own
    Vec3 home { 0.3f, 0.0f, 0.8f };
    Root().SetPosition(home);
    Root().SetLocalScale(Vec3 { 0.5f });
    auto& front = Viewpoint("Front", { 0.0f, 0.6f, 2.0f }, 180.0f);

    // Records the current position as the one to return to, so the root must already be at home
    // here and be dragged away afterwards.
    facade->ScaleOverride(1.0f, false);
    Vec3 dragged { 1.5f, 0.0f, -2.0f };
    Root().SetPosition(dragged);
    switch (c.after) {
    case AfterOverride::ImmediateReset:
        // Gives back the scale at once but leaves the root where it was dragged, with home still
        // remembered for the next flat move.
        facade->ResetScaleOverride(false);
        break;
    case AfterOverride::EasedReset:
        facade->DesactivateScale();
        // Lets the ease finish before the next move, which is what drops the remembered position.
        d.Step(ScaleFrames);
        break;
    case AfterOverride::OneMove:
        facade->SetCameraPosition(front, false, true, false, Vec3 { 0.0f });
        d.Step(MoveFrames);
        // The first move has taken the root home, so it is dragged to another place. Otherwise a
        // second return could not be told from staying put.
        dragged = { -1.0f, 0.0f, 1.0f };
        Root().SetPosition(dragged);
        break;
    }

    facade->SetCameraPosition(front, false, true, false, Vec3 { 0.0f });
    d.Step(MoveFrames);
    Vec3 expected = c.returnsHome ? dragged + (home - dragged) * LastMoveBlend : dragged;
    EXPECT_TRUE(Near(Root().Position(), expected, 1e-4f))
        << (c.returnsHome ? "the root goes back to where it stood before the override" : "the position is forgotten: the root only turns");
}

INSTANTIATE_TEST_SUITE_P(Cases, RememberedPositionTest,
    ::testing::Values(RememberedCase { "ImmediateResetKeepsIt", AfterOverride::ImmediateReset, true },
        RememberedCase { "EasedResetForgetsIt", AfterOverride::EasedReset, false },
        RememberedCase { "AMoveUsesItOnce", AfterOverride::OneMove, false }),
    [](const auto& info) { return std::string(info.param.name); });

// Saved root state.

TEST_F(ViewPositionningTest, RootStateComesBackWholeAndOnlyAfterASave)
{
    ui->mode = Mode::CarDisplayAR;
    Root().SetPositionAndRotation({ 0.3f, 0.2f, 1.0f }, Math::AngleAxis(50.0f, Math::Up));
    Root().SetLocalScale(Vec3 { 0.5f });
    facade->RestoreRootState();
    EXPECT_EQ(Root().LocalScale(), Vec3 { 0.5f }) << "a restore before any save keeps the root as it is";
    EXPECT_TRUE(Near(Root().Position(), { 0.3f, 0.2f, 1.0f }, 0.0f));

    facade->SaveRootState();
    Root().SetPositionAndRotation({ -2.0f, 0.0f, 3.0f }, Math::AngleAxis(-90.0f, Math::Up));
    Root().SetLocalScale(Vec3 { 1.0f });
    facade->RestoreRootState();
    EXPECT_TRUE(Near(Root().Position(), { 0.3f, 0.2f, 1.0f }, 1e-6f)) << "position restored";
    EXPECT_TRUE(SameRotation(Root().Rotation(), Math::AngleAxis(50.0f, Math::Up), 1e-6f)) << "rotation restored";
    EXPECT_EQ(Root().LocalScale(), Vec3 { 0.5f }) << "scale restored";
}

// Plane-height reset.

struct PlaneCase {
    const char* name;
    bool withPlaneManager;
    std::vector<std::pair<float, bool>> planes; // height, active
    std::optional<float> expectedHeight;        // none: the root does not move
};

class PlaneResetTest : public ViewPositionningTest, public ::testing::WithParamInterface<PlaneCase> { };

// The root starts at height 0.5. In the first case the plane at 0.48 is closest but inactive, so
// 0.4, at a distance of 0.1, wins over 0.65 at 0.15. In the tie both planes are 0.2 away and the
// one created first is taken.
TEST_P(PlaneResetTest, RootSettlesOnTheNearestTrackedPlane)
{
    const auto& c = GetParam();
    if (!c.withPlaneManager) {
        // Takes away the reference that the fixture set. The active plane at 0.4 still exists in
        // the world, so the missing holder alone has to keep the root in place.
        ar->planeManager.Reset();
    }
    for (size_t i = 0; i < c.planes.size(); ++i) {
        Plane("Plane" + std::to_string(i), c.planes[i].first, c.planes[i].second);
    }
    Vec3 start { 0.7f, 0.5f, -0.3f };
    Root().SetPosition(start);

    ar->ResetCarOnPlane();
    d.Step(40);
    Vec3 end = Root().Position();
    EXPECT_FLOAT_EQ(end.x, start.x) << "the horizontal position is left alone";
    EXPECT_FLOAT_EQ(end.z, start.z);
    float expected = c.expectedHeight.value_or(start.y);
    // The root approaches the plane gradually, so 1 % of the way may remain: about 1 mm for a drop
    // of 0.1 m. The added 1e-6 keeps the tolerance above zero where the root must not move at all.
    EXPECT_NEAR(end.y, expected, 0.01f * std::fabs(expected - start.y) + 1e-6f) << "the root height after about half a second";
}

INSTANTIATE_TEST_SUITE_P(Cases, PlaneResetTest,
    ::testing::Values(PlaneCase { "Nearest", true, { { -1.0f, true }, { 0.4f, true }, { 0.48f, false }, { 0.65f, true } }, 0.4f },
        PlaneCase { "TieGoesToTheFirst", true, { { 0.3f, true }, { 0.7f, true } }, 0.3f },
        PlaneCase { "NoTrackedPlane", true, { { 0.4f, false } }, std::nullopt },
        PlaneCase { "NoPlaneManager", false, { { 0.4f, true } }, std::nullopt }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ViewPositionningTest, DesactivateScaleWithoutAnOverrideChangesNothing)
{
    ui->mode = Mode::CarDisplayAR;
    Plane("Floor", 0.0f);
    Root().SetPosition({ 0.3f, 1.25f, 0.8f });
    Root().SetLocalScale(Vec3 { 0.4f });

    // Must not leave a trace that looks like an override, because the plane reset below would then
    // hold back and the root would stay at 1.25.
    facade->DesactivateScale();
    EXPECT_FLOAT_EQ(ar->overrideScale, -1.0f) << "no override is recorded";
    EXPECT_FLOAT_EQ(ar->originalScaleFactor, -1.0f);
    ar->ResetCarOnPlane();
    d.StepSeconds(10.0f);
    EXPECT_NEAR(Root().Position().y, 0.0f, 1e-4f) << "the plane-height reset does not wait: the root is back on the floor";
    EXPECT_EQ(Root().LocalScale(), Vec3 { 0.4f }) << "the scale is left as it was";
}

TEST_F(ViewPositionningTest, PlaneResetWaitsForTheScaleOverrideToEnd)
{
    ui->mode = Mode::CarDisplayAR;
    Plane("Floor", -0.5f);
    auto& seat = Viewpoint("Seat", { -0.4f, 1.1f, 0.2f }, 0.0f);
    // The root already has scale 1, so this changes nothing visible, yet it counts as an override
    // and holds the plane reset back.
    facade->ScaleOverride(1.0f, false);
    facade->SetCameraPosition(seat, true, Vec3 { 0.0f }, true);
    float raised = Root().Position().y;
    // The seat is 1.1 m above the root and the phone at 1.3, so the root rises to 0.2, which is
    // 0.7 m above the floor. Without such a gap the checks below could not tell waiting from
    // settling.
    ASSERT_GT(std::fabs(raised + 0.5f), 0.1f) << "the move changed the root's height";

    d.Step(60);
    EXPECT_FLOAT_EQ(Root().Position().y, raised) << "no reset while the override holds";
    // Nothing asks for the plane reset again after this: the one requested by the move has been
    // waiting and goes ahead once the override is cleared.
    facade->ResetScaleOverride(false);
    d.Step(40);
    EXPECT_NEAR(Root().Position().y, -0.5f, 0.01f) << "the car settles on the floor once the override has ended";
}

}
