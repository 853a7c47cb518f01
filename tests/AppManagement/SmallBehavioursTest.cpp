/*
 * Checks a set of small scene and interface components, each in a world of its own. Most cases
 * follow one pattern: create objects, set the component's public fields, step one or more frames,
 * then compare transforms, active flags or events with values worked out by hand. Components that
 * act when created are put on an inactive object if their fields must be set first, and the object
 * is then activated. Two static or stateful calculations, the platform match and the collection
 * pacing, are called directly without a world.
 */
#include "AppManagement/AttachToObjectPosition.h"
#include "AppManagement/DisableOnAndroidPlatform.h"
#include "AppManagement/DoorCollider.h"
#include "AppManagement/DisableOnPlatform.h"
#include "AppManagement/FaceCamera.h"
#include "AppManagement/FollowTransform.h"
#include "AppManagement/GCManualControl.h"
#include "AppManagement/HoldableButton.h"
#include "AppManagement/MouseManipulator.h"
#include "AppManagement/PathDrawer.h"
#include "AppManagement/Rotate.h"
#include "AppManagement/SafeArea.h"
#include "AppManagement/ToggleGroupHelper.h"

#include "engine/core/SceneObject.h"
#include "engine/core/ScreenSize.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Image.h"
#include "engine/ui/Toggle.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// Allows for rounding in rotation arithmetic, where exact equality of floats would fail.
constexpr float Near = 1e-4f;

void ExpectNear(Vec3 actual, Vec3 expected, const std::string& what)
{
    EXPECT_NEAR(actual.x, expected.x, Near) << what << " (x)";
    EXPECT_NEAR(actual.y, expected.y, Near) << what << " (y)";
    EXPECT_NEAR(actual.z, expected.z, Near) << what << " (z)";
}

}

// --- AttachToObjectPosition ---

TEST(AttachToObjectPosition, OffsetTurnsWithTheFollowersOwnRotationNotTheFollowedOnes)
{
    TestDriver d;
    auto& followed = d.world.CreateObject("Car");
    followed.GetTransform().SetPositionAndRotation({ 2.0f, 0.0f, 3.0f }, Math::Euler(0.0f, 90.0f, 0.0f));
    auto& follower = d.world.CreateObject("Badge");
    Quat own = Math::Euler(0.0f, 0.0f, 90.0f);
    follower.GetTransform().SetRotation(own);
    auto& attach = follower.AddComponent<AttachToObjectPosition>();
    attach.ObjectToFollow = Ref<SceneObject>(followed);
    // The follower's own 90 degrees about z turn the offset (0, 1, 0) into (-1, 0, 0), and 2 - 1 =
    // 1 gives the expected x. The followed object's yaw would leave the offset upright and give
    // (2, 1, 3).
    attach.Offset = { 0.0f, 1.0f, 0.0f };
    d.Step();
    EXPECT_LT(Math::Angle(follower.GetTransform().Rotation(), own), 0.01f) << "without rotation flags the own rotation stays";
    ExpectNear(follower.GetTransform().Position(), { 1.0f, 0.0f, 3.0f }, "followed position plus (0, 1, 0) turned 90 degrees about z");
}

TEST(AttachToObjectPosition, RotationFlagsShapeTheCopiedTurn)
{
    struct Case {
        const char* name;
        bool lockPitch;
        bool removeX, removeZ;
        Vec3 euler;
    };
    const Case cases[] = {
        { "full copy of the followed turn", false, false, false, { 30.0f, 90.0f, 20.0f } },
        { "pitch lock keeps the yaw only", true, false, false, { 0.0f, 90.0f, 0.0f } },
        { "local x removed", false, true, false, { 0.0f, 90.0f, 20.0f } },
        { "local z removed", false, false, true, { 30.0f, 90.0f, 0.0f } },
    };
    for (const auto& c : cases) {
        TestDriver d;
        auto& followed = d.world.CreateObject("Head");
        followed.GetTransform().SetRotation(Math::Euler(30.0f, 90.0f, 20.0f));
        auto& attach = d.world.CreateObject("Portal").AddComponent<AttachToObjectPosition>();
        // Head exists before the first frame, so a single step both finds it by name and copies
        // its turn.
        attach.ObjectToFollowName = "Head";
        attach.withRotation = true;
        attach.lockPitch = c.lockPitch;
        attach.removeLocalRotX = c.removeX;
        attach.removeLocalRotZ = c.removeZ;
        d.Step();
        // Compares the angle between the two rotations, since different Euler triples can describe
        // the same turn.
        EXPECT_LT(Math::Angle(attach.GetTransform().Rotation(), Math::Euler(c.euler)), 0.01f) << c.name;
    }
}

TEST(AttachToObjectPosition, KeepInitialPositionHoldsTheStartingGap)
{
    TestDriver d;
    auto& followed = d.world.CreateObject("Car");
    followed.GetTransform().SetPosition({ 1.0f, 0.0f, 0.0f });
    auto& follower = d.world.CreateObject("Label");
    follower.GetTransform().SetPosition({ 5.0f, 5.0f, 5.0f });
    auto& attach = follower.AddComponent<AttachToObjectPosition>();
    attach.ObjectToFollow = Ref<SceneObject>(followed);
    attach.Offset = { 0.0f, 1.0f, 0.0f };
    attach.keepInitialPosition = true;
    d.Step();
    // Worked by axis as start minus followed minus offset: 5 - 1 - 0 = 4, 5 - 0 - 1 = 4 and 5 - 0
    // - 0 = 5. Once the car is at x = 2 the label is at 2 + 4 = 6.
    ExpectNear(attach.initialPositionCorrection, { 4.0f, 4.0f, 5.0f }, "the gap minus the offset");
    followed.GetTransform().SetPosition({ 2.0f, 0.0f, 0.0f });
    d.Step();
    ExpectNear(follower.GetTransform().Position(), { 6.0f, 4.0f, 5.0f }, "the starting gap replaces the offset");
}

TEST(AttachToObjectPosition, LimitsStopOnlyTheLimitedAxis)
{
    TestDriver d;
    auto& followed = d.world.CreateObject("Car");
    auto& follower = d.world.CreateObject("Marker");
    auto& attach = follower.AddComponent<AttachToObjectPosition>();
    attach.ObjectToFollow = Ref<SceneObject>(followed);
    attach.isApplyLimits = true;
    // A limit of 0 leaves its axis free, as y and z show, and does not pin it in place.
    attach.limitValues = { 0.5f, 0.0f, 0.0f };
    // This frame runs before the car moves, so the initial position the limits are measured from
    // is the origin. Later x = 2 stops at 0.5 and x = -2 at -0.5.
    d.Step();
    followed.GetTransform().SetPosition({ 2.0f, 1.0f, -3.0f });
    d.Step();
    ExpectNear(follower.GetTransform().Position(), { 0.5f, 1.0f, -3.0f }, "x stops 0.5 m from its initial x; y and z follow freely");
    followed.GetTransform().SetPosition({ -2.0f, 1.0f, -3.0f });
    d.Step();
    EXPECT_NEAR(follower.GetTransform().Position().x, -0.5f, Near) << "the limit holds on both sides";
}

TEST(AttachToObjectPosition, ByNameKeepsLookingForAnActiveObject)
{
    TestDriver d;
    auto& follower = d.world.CreateObject("Marker");
    follower.GetTransform().SetPosition({ 0.0f, 9.0f, 0.0f });
    auto& attach = follower.AddComponent<AttachToObjectPosition>();
    attach.ObjectToFollowName = "Car";
    auto& hidden = d.world.CreateObject("Car");
    hidden.SetActive(false);
    // The search has to go on after a miss: the object has the right name from the start but
    // becomes active later.
    d.Step(2);
    EXPECT_FALSE(attach.ObjectToFollow) << "an inactive object of that name is not followed";
    EXPECT_EQ(follower.GetTransform().Position(), Vec3(0.0f, 9.0f, 0.0f)) << "nothing moves without an object";
    hidden.SetActive(true);
    hidden.GetTransform().SetPosition({ 3.0f, 0.0f, 0.0f });
    // This step finds the object and the next one moves the marker, which is why the position is
    // checked after a second step.
    d.Step();
    EXPECT_EQ(attach.ObjectToFollow.Get(), &hidden) << "found once it is active";
    d.Step();
    ExpectNear(follower.GetTransform().Position(), { 3.0f, 0.0f, 0.0f }, "then followed");
}

// --- FaceCamera, FollowTransform, Rotate ---

TEST(FaceCamera, TurnsTowardsTheMainCamera)
{
    struct Case {
        const char* name;
        bool onlyY;
    };
    for (const Case c : { Case { "full turn", false }, Case { "yaw only", true } }) {
        TestDriver d;
        auto& cam = d.world.CreateObject("Main");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
        // Seen from the sign at the origin the camera lies along x and 5 up. The full turn
        // therefore tilts upwards, while the yaw-only turn keeps 90 degrees and drops the tilt.
        cam.GetTransform().SetPosition({ 10.0f, 5.0f, 0.0f });
        auto& face = d.world.CreateObject("Sign").AddComponent<FaceCamera>();
        face.onlyY = c.onlyY;
        d.Step();
        Vec3 forward = face.GetTransform().Forward();
        if (c.onlyY) {
            ExpectNear(face.GetTransform().EulerAngles(), { 0.0f, 90.0f, 0.0f }, std::string(c.name) + ": yaw of the look, no pitch or roll");
        } else {
            ExpectNear(forward, glm::normalize(Vec3(10.0f, 5.0f, 0.0f)), std::string(c.name) + ": forward points at the camera");
        }
    }
}

TEST(FaceCamera, WithoutAMainCameraNothingTurns)
{
    TestDriver d;
    d.world.CreateObject("Untagged").AddComponent<Camera>().GetTransform().SetPosition({ 10.0f, 0.0f, 0.0f });
    auto& face = d.world.CreateObject("Sign").AddComponent<FaceCamera>();
    d.Step();
    EXPECT_LT(Math::Angle(face.GetTransform().Rotation(), Math::Identity()), 0.01f) << "a camera not tagged main is ignored";
}

TEST(FollowTransform, CopiesPositionAndRotationWhenAsked)
{
    for (bool withRotation : { true, false }) {
        TestDriver d;
        auto& target = d.world.CreateObject("Target");
        target.GetTransform().SetPositionAndRotation({ 1.0f, 2.0f, 3.0f }, Math::Euler(0.0f, 45.0f, 0.0f));
        auto& follow = d.world.CreateObject("Follower").AddComponent<FollowTransform>();
        follow.withRotation = withRotation;
        d.Step();
        EXPECT_EQ(follow.GetTransform().Position(), Vec3(0.0f)) << "without a target nothing moves";
        follow.SetTarget(&target);
        EXPECT_EQ(follow.GetTransform().Position(), Vec3(1.0f, 2.0f, 3.0f)) << "SetTarget copies at once";
        target.GetTransform().SetPosition({ 4.0f, 0.0f, 0.0f });
        d.Step();
        EXPECT_EQ(follow.GetTransform().Position(), Vec3(4.0f, 0.0f, 0.0f)) << "then every frame";
        // The target has a yaw of 45 degrees, so the angle is near 0 when the rotation was copied
        // and 45 when it was not.
        float angle = Math::Angle(follow.GetTransform().Rotation(), target.GetTransform().Rotation());
        EXPECT_EQ(angle < 0.01f, withRotation) << "the rotation is copied only with withRotation";
    }
}

TEST(Rotate, TurnsByAStepPerFrameSoTheRateFollowsTheFrameRate)
{
    struct Case {
        float delta;
        int frames;
        float yaw;
    };
    // Both cases last one second but differ in frame count: 60 x 5 = 300 degrees against 50 x 5 =
    // 250. The step is not scaled by frame time. Both totals stay below 360, so the yaw can be
    // read without wrapping.
    for (const auto& c : { Case { 1.0f / 60.0f, 60, 300.0f }, Case { 0.02f, 50, 250.0f } }) {
        TestDriver d(c.delta);
        auto& spin = d.world.CreateObject("Fan").AddComponent<Rotate>();
        spin.axis = { 0.0f, 1.0f, 0.0f };
        d.Step(c.frames);
        EXPECT_NEAR(spin.GetTransform().EulerAngles().y, c.yaw, 0.01f) << c.frames << " frames in one second at speed 5";
    }
}

// --- MouseManipulator ---

namespace {

// Holds a tagged camera at the origin without rotation, a target and the manipulator. In that pose
// the camera's right is x, its up y and its forward z, which the expected positions rely on.
class MouseManipulatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        auto& cam = d.world.CreateObject("Main");
        cam.SetTag("MainCamera");
        cam.AddComponent<Camera>();
        manipulator.target = Ref<SceneObject>(target);
        // The first frame leaves (100, 100) as the last mouse position, so the movement in a test
        // is measured from there and not from zero.
        d.world.GetInput().QueueMouseMove({ 100.0f, 100.0f });
        d.Step();
    }
    // Runs one frame with the mouse at the given place. A button of -1 means none is pressed. The
    // release is queued after the step, so the button counts as down for this whole frame and goes
    // up in the next one.
    void Frame(Vec2 mouse, int button, float wheel = 0.0f)
    {
        auto& input = d.world.GetInput();
        input.QueueMouseMove(mouse);
        if (button >= 0) {
            input.QueueMouseButton(button, true);
        }
        if (wheel != 0.0f) {
            input.QueueMouseWheel(wheel);
        }
        d.Step();
        if (button >= 0) {
            input.QueueMouseButton(button, false);
        }
    }
    TestDriver d { 0.02f };
    SceneObject& target { d.world.CreateObject("Car") };
    MouseManipulator& manipulator { d.world.CreateObject("Mouse").AddComponent<MouseManipulator>() };
};

}

TEST_F(MouseManipulatorTest, LeftButtonTurnsAboutTheVertical)
{
    Frame({ 110.0f, 100.0f }, 0);
    // The angle is read in the range 0 to 360, so a turn of -1 degree shows as 359.
    EXPECT_NEAR(target.GetTransform().EulerAngles().y, 359.0f, 0.01f) << "-(10 px x 5) x 0.02 s = -1 degree";
    EXPECT_EQ(manipulator.lastMousePosition, Vec3(110.0f, 100.0f, 0.0f)) << "the mouse position is remembered";
}

TEST_F(MouseManipulatorTest, RightButtonMovesAcrossTheViewAndTheWheelAlongIt)
{
    // The mouse moves by (10, 20). Right x up is (0, 0, 1), so the 20 goes into z as -0.2 and the
    // 10 into x as -0.1, both after the factor 0.01.
    Frame({ 110.0f, 120.0f }, 1);
    ExpectNear(target.GetTransform().Position(), { -0.1f, 0.0f, -0.2f }, "0.01 x (-20 x (right x up) - 10 x right)");
    // The mouse stays where it was, so the wheel alone moves the target: 2 x 5 = 10 along z, and
    // -0.2 + 10 = 9.8.
    Frame({ 110.0f, 120.0f }, -1, 2.0f);
    ExpectNear(target.GetTransform().Position(), { -0.1f, 0.0f, 9.8f }, "wheel 2 x zoom 5 along the camera's forward");
}

TEST_F(MouseManipulatorTest, WithoutATargetNothingHappens)
{
    manipulator.target.Reset();
    // The mouse does move and the button is down, so an unchanged lastMousePosition shows that the
    // frame ended before the position was stored.
    Frame({ 150.0f, 150.0f }, 0);
    EXPECT_EQ(manipulator.lastMousePosition, Vec3(100.0f, 100.0f, 0.0f)) << "a frame without target is skipped whole";
}

// --- HoldableButton ---

TEST(HoldableButton, HeldBetweenPointerDownAndUp)
{
    TestDriver d;
    auto& button = d.world.CreateObject("Accelerate").AddComponent<HoldableButton>();
    ui::PointerEventData pointer;
    EXPECT_FALSE(button.isButtonHeld()) << "not held at start";
    // The handlers are called directly, so no pointer input or hit test takes part. The three
    // frames that follow must not clear the held state.
    button.OnPointerDown(pointer);
    d.Step(3);
    EXPECT_TRUE(button.isButtonHeld()) << "held across frames while the pointer is down";
    EXPECT_TRUE(button.IsPressed()) << "the base control sees the press too";
    button.OnPointerUp(pointer);
    EXPECT_FALSE(button.isButtonHeld()) << "released when the pointer goes up";
}

// --- PathDrawer ---

TEST(PathDrawer, PacesItsUpdatesAndClearsItsMarkers)
{
    TestDriver d;
    // Capture is needed before SetTarget, whose log line is searched for below.
    d.world.GetLog().SetCapture(true);
    auto& drawer = d.world.CreateObject("Paths").AddComponent<PathDrawer>();
    auto& target = d.world.CreateObject("Cursor");
    drawer.target = Ref<SceneObject>(target);
    d.Step();
    EXPECT_TRUE(drawer.IsInvoking("UpdatePath")) << "the path update repeats from start";

    auto& spot = d.world.CreateObject("Spot");
    spot.GetTransform().SetPositionAndRotation({ 1.0f, 0.0f, 2.0f }, Math::Euler(0.0f, 90.0f, 0.0f));
    drawer.SetTarget(spot);
    EXPECT_TRUE(d.world.GetLog().Contains("[PathDrawer] Set target: Spot")) << "the new target is logged by name";
    EXPECT_EQ(target.GetTransform().Position(), Vec3(1.0f, 0.0f, 2.0f)) << "the target moves to the object";

    std::vector<Ref<SceneObject>> markers;
    for (int i = 0; i < 3; ++i) {
        markers.emplace_back(d.world.CreateObject("Marker"));
    }
    // The drawer gets a copy of the handles. The local list keeps its own, so the markers can
    // still be checked after the drawer's list has been emptied.
    drawer.pathMarkers = markers;
    drawer.ClearPathMarkers();
    EXPECT_TRUE(drawer.pathMarkers.empty()) << "the list is emptied at once";
    // The list is cleared during the call, but the marker objects go with the next step.
    d.Step();
    for (auto& m : markers) {
        EXPECT_FALSE(m) << "every marker is destroyed";
    }
}

// --- DisableOnAndroidPlatform, DisableOnPlatform ---

TEST(DisableOnAndroidPlatform, SwitchesOffItsObjectImageAndDirectChildren)
{
    TestDriver d;
    auto& panel = d.world.CreateObject("DesktopHint");
    auto& image = panel.AddComponent<ui::Image>();
    auto& child = panel.CreateChild("Text");
    auto& grandChild = child.CreateChild("Icon");
    // Added last, because it acts on creation and would miss an image or child that came later.
    panel.AddComponent<DisableOnAndroidPlatform>();
    EXPECT_FALSE(panel.ActiveSelf()) << "the object is deactivated when created on Android";
    EXPECT_FALSE(image.IsEnabled()) << "its image is disabled";
    EXPECT_FALSE(child.ActiveSelf()) << "direct children are deactivated";
    // ActiveSelf reads the object's own flag, not whether its parents are active, so the icon
    // still reads true under a switched-off parent.
    EXPECT_TRUE(grandChild.ActiveSelf()) << "deeper objects keep their own flag";
}

TEST(DisableOnPlatform, EntriesMapToPlayerPlatforms)
{
    using P = DisableOnPlatform;
    using R = Utils::RuntimePlatform;
    struct Case {
        const char* name;
        std::vector<P::AppPlatform> platforms;
        R current;
        bool matches;
    };
    // Entries are mapped in order, and an unknown one takes the platform of the entry before it,
    // or Android if it is the first. So { Apple, 7 } counts as Apple twice and does not match
    // Android, while { 7 } alone does.
    const Case cases[] = {
        { "Apple only, on Android", { P::Apple }, R::Android, false },
        { "Desktop then OculusQuest, on Android", { P::Desktop, P::OculusQuest }, R::Android, true },
        { "Desktop, on the Windows player", { P::Desktop }, R::WindowsPlayer, true },
        { "Apple, on the iPhone player", { P::Apple }, R::IPhonePlayer, true },
        { "an unknown first entry counts as Android", { P::AppPlatform(7) }, R::Android, true },
        { "an unknown entry repeats the one before", { P::Apple, P::AppPlatform(7) }, R::Android, false },
        { "no entries", {}, R::Android, false },
        { "no entry for the web player", { P::OculusQuest, P::Desktop, P::Apple }, R::WebGLPlayer, false },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(P::Matches(c.platforms, c.current), c.matches) << c.name;
    }
}

TEST(DisableOnPlatform, OnAndroidItDestroysOrSwitchesOffOnlyWhenListed)
{
    struct Case {
        const char* name;
        std::vector<DisableOnPlatform::AppPlatform> platforms;
        bool destroyObject;
        // The active value is compared only for an object that is still alive, so it has no effect
        // in the destroying row.
        bool alive, active;
    };
    const Case cases[] = {
        { "Apple only does nothing", { DisableOnPlatform::Apple }, true, true, true },
        { "listed and destroying", { DisableOnPlatform::Desktop, DisableOnPlatform::OculusQuest }, true, false, false },
        { "listed and switching off", { DisableOnPlatform::OculusQuest }, false, true, false },
    };
    for (const auto& c : cases) {
        TestDriver d;
        // Set up on an inactive object, so the creation step runs with the fields in place.
        auto& object = d.world.CreateObject("QuestOnly");
        object.SetActive(false);
        auto& child = object.CreateChild("Part");
        auto& disable = object.AddComponent<DisableOnPlatform>();
        disable.platform = c.platforms;
        disable.destroyObject = c.destroyObject;
        // Tells after the step whether the object still exists. The plain reference may be used
        // only where this handle is still true.
        Ref<SceneObject> handle(object);
        object.SetActive(true);
        d.Step();
        EXPECT_EQ(static_cast<bool>(handle), c.alive) << c.name;
        if (handle) {
            EXPECT_EQ(object.ActiveSelf(), c.active) << c.name;
            EXPECT_EQ(child.ActiveSelf(), c.active) << c.name << ": direct children follow";
        }
    }
}

// --- GCManualControl ---

TEST(GCManualControl, PacesCollectionsByTheHeapInUse)
{
    using C = GCManualControl::Collection;
    constexpr int64_t MiB = 1024 * 1024;
    struct Case {
        const char* name;
        // Heap sizes are given to Pace in order, one per frame, each with the answer expected for
        // it.
        std::vector<std::pair<int64_t, C>> frames;
    };
    // The mark is 128 MiB and must be exceeded, not just reached. In the last case the fall from
    // 100 to 90 counts as a drop and ends the incremental steps; 120 is still below the mark, so
    // nothing runs, and 129 brings an immediate collection.
    const Case cases[] = {
        { "100 MiB and no drop seen: an incremental step every frame", { { 100 * MiB, C::Incremental }, { 100 * MiB, C::Incremental }, { 101 * MiB, C::Incremental } } },
        { "129 MiB: an immediate collection every frame", { { 129 * MiB, C::Immediate }, { 129 * MiB, C::Immediate } } },
        { "exactly 128 MiB is not above the mark", { { 128 * MiB, C::Incremental } } },
        { "after a drop, nothing until the mark is passed", { { 100 * MiB, C::Incremental }, { 90 * MiB, C::None }, { 120 * MiB, C::None }, { 129 * MiB, C::Immediate } } },
    };
    for (const auto& c : cases) {
        // A new control for each case, because Pace remembers earlier frames and a drop seen in
        // one case would change the next.
        GCManualControl gc;
        int frame = 0;
        for (auto [used, expected] : c.frames) {
            EXPECT_EQ(gc.Pace(used), expected) << c.name << ", frame " << frame;
            ++frame;
        }
    }
}

// --- ToggleGroupHelper ---

namespace {

class ToggleGroupHelperTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Starts from a wrong state, with toggle 1 on and panel 2 active, so the first frame has
        // to correct both. The helper already exists here, but its lists are filled before any
        // frame runs.
        for (int i = 0; i < 3; ++i) {
            auto& t = d.world.CreateObject("Toggle" + std::to_string(i)).AddComponent<ui::Toggle>();
            t.SetIsOnWithoutNotify(i == 1);
            helper.toggles.emplace_back(&t);
            auto& panel = d.world.CreateObject("Panel" + std::to_string(i));
            panel.SetActive(i == 2);
            helper.switchingObjects.emplace_back(panel);
            auto& mark = d.world.CreateObject("Mark" + std::to_string(i));
            helper.chackMarksObjects.emplace_back(mark);
        }
    }
    TestDriver d;
    ToggleGroupHelper& helper { d.world.CreateObject("Group").AddComponent<ToggleGroupHelper>() };
};

}

TEST_F(ToggleGroupHelperTest, StartsWithOnlyTheFirstOfEachList)
{
    d.Step();
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(helper.toggles[i]->IsOn(), i == 0) << "toggle " << i;
        EXPECT_EQ(helper.switchingObjects[i]->ActiveSelf(), i == 0) << "panel " << i;
        EXPECT_EQ(helper.chackMarksObjects[i]->ActiveSelf(), i == 0) << "check mark " << i;
    }
}

TEST_F(ToggleGroupHelperTest, OnToggleIdIsTheFirstOnAndZeroWhenNone)
{
    // Lets the helper apply its starting state first; otherwise that would still be pending when
    // the cases set the toggles by hand.
    d.Step();
    struct Case {
        const char* name;
        std::vector<bool> on;
        int id;
    };
    // A result of 0 has two meanings, no toggle on or the first one on, and the caller cannot tell
    // them apart.
    const Case cases[] = {
        { "none on reads as the first", { false, false, false }, 0 },
        { "the first on", { true, false, false }, 0 },
        { "the last on", { false, false, true }, 2 },
        { "two on: the first of them", { false, true, true }, 1 },
    };
    for (const auto& c : cases) {
        for (size_t i = 0; i < 3; ++i) {
            // Set without notifying, so no listener reacts and two toggles can stay on together
            // for the last case.
            helper.toggles[i]->SetIsOnWithoutNotify(c.on[i]);
        }
        EXPECT_EQ(helper.GetOnToggleId(), c.id) << c.name;
    }
}

TEST(SafeArea, PortraitFitsTheTopEdgeOnlyAndRaisesOncePerChange)
{
    TestDriver d;
    auto& screen = ScreenSize::Of(d.world);
    screen.size = { 1080.0f, 2000.0f };
    // The area starts 50 px up and is 1850 px high, so its top is at 1900 of 2000: an anchor of
    // 0.95 and a band of 100 px. The 50 px at the bottom are left out in portrait.
    screen.safeArea = ScreenSize::Area { { 0.0f, 50.0f }, { 1080.0f, 1850.0f } };
    screen.orientation = ScreenOrientation::Portrait;

    auto& panel = d.world.CreateObject("Panel");
    // Kept inactive until the listener is added, or the event raised on creation would be missed.
    panel.SetActive(false);
    auto& rect = panel.AddComponent<ui::RectTransform>();
    auto& area = panel.AddComponent<SafeArea>();
    int raised = 0;
    ui::Rect seen;
    area.onSafeAreaChanged.Add([&](const ui::Rect& r) {
        ++raised;
        seen = r;
    });
    panel.SetActive(true);
    EXPECT_EQ(raised, 1) << "applied when created";
    EXPECT_FLOAT_EQ(rect.AnchorMax().y, 0.95f) << "the top edge follows the safe area 100 px below the top";
    EXPECT_FLOAT_EQ(rect.AnchorMin().y, 0.0f) << "the bottom edge stays at the border in portrait";
    EXPECT_FLOAT_EQ(rect.AnchorMin().x, 0.0f);
    EXPECT_FLOAT_EQ(rect.AnchorMax().x, 1.0f);
    EXPECT_FLOAT_EQ(area.GetTopZone(), 100.0f) << "the band above the safe area";
    EXPECT_FLOAT_EQ(seen.height, 1850.0f) << "the event carries the safe area";

    // Three frames with the same screen values, so an update that ran each frame would raise the
    // count to 4.
    d.Step(3);
    EXPECT_EQ(raised, 1) << "an unchanged screen re-anchors nothing";

    screen.size = { 2000.0f, 1080.0f };
    // The left inset is 100 of 2000, an anchor of 0.05. On the right the area ends at 1900, but
    // landscape left keeps that anchor at 1. The height is the full 1080, so the top band shrinks
    // to 0.
    screen.safeArea = ScreenSize::Area { { 100.0f, 0.0f }, { 1800.0f, 1080.0f } };
    screen.orientation = ScreenOrientation::LandscapeLeft;
    d.Step(2);
    EXPECT_EQ(raised, 2) << "turning the device applies once";
    EXPECT_FLOAT_EQ(rect.AnchorMin().x, 0.05f) << "landscape left fits the left edge";
    EXPECT_FLOAT_EQ(rect.AnchorMax().x, 1.0f) << "and leaves the right one at the border";
    EXPECT_FLOAT_EQ(rect.AnchorMax().y, 1.0f) << "the top goes back to the border";
    EXPECT_FLOAT_EQ(area.GetTopZone(), 0.0f);
}

TEST(SafeArea, WithoutAPlatformSafeAreaTheWholeScreenIsSafe)
{
    // The screen is left at its defaults here, with no safe area set.
    TestDriver d;
    auto& panel = d.world.CreateObject("Panel");
    auto& rect = panel.AddComponent<ui::RectTransform>();
    auto& area = panel.AddComponent<SafeArea>();
    EXPECT_FLOAT_EQ(area.GetTopZone(), 0.0f) << "no band above the screen";
    EXPECT_FLOAT_EQ(rect.AnchorMax().y, 1.0f) << "the panel covers the screen";
}

TEST(DoorCollider, TakesTheNamedObjectsMeshSoARayOnTheDoorLayerHitsIt)
{
    constexpr int DoorLayer = 12;
    struct Case {
        const char* name;
        const char* reference; // name the door asks for
        bool referenceHasMesh;
        // Expected both for the collider holding a mesh and for the ray hitting it, as the ray can
        // meet nothing else on that layer.
        bool hit;
    };
    const Case cases[] = {
        { "the named door mesh", "DoorMesh", true, true },
        { "a named object without a mesh leaves the collider alone", "DoorMesh", false, false },
        { "a name nobody bears", "Nobody", true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TestDriver d;
        auto& source = d.world.CreateObject("DoorMesh");
        if (c.referenceHasMesh) {
            source.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(Mesh::Cube(1.0f));
        }
        auto& door = d.world.CreateObject("Door");
        door.SetLayer(DoorLayer);
        // Inactive while refObjectName is set, because the rule looks for the named object once
        // the door becomes active.
        door.SetActive(false);
        door.GetTransform().SetPosition({ 0.0f, 0.0f, 5.0f });
        auto& collider = door.AddComponent<MeshCollider>();
        auto& rule = door.AddComponent<DoorCollider>();
        rule.refObjectName = c.reference;
        door.SetActive(true);
        d.Step(2);
        EXPECT_EQ(collider.GetMesh() != nullptr, c.hit) << "the collider holds a copy of the mesh";
        if (collider.GetMesh()) {
            // The collider must have its own mesh object; sharing the drawn one would tie the two
            // together.
            EXPECT_NE(collider.GetMesh(), source.GetComponent<MeshFilter>()->mesh) << "a copy, not the drawn mesh";
        }
        RaycastHit hit;
        // Runs from the origin along z, straight at the door placed 5 units away and well within
        // the range of 100.
        const Ray ray { { 0.0f, 0.0f, 0.0f }, { 0.0f, 0.0f, 1.0f } };
        EXPECT_EQ(Physics::Raycast(ray, hit, 100.0f, LayerBit(DoorLayer)), c.hit) << "a tap's ray on the door layer";
        // The mask has a single bit, for layer 13 instead of 12, so even the row with a good mesh
        // must miss.
        EXPECT_FALSE(Physics::Raycast(ray, hit, 100.0f, LayerBit(DoorLayer + 1))) << "other layers never reach the door";
    }
}
