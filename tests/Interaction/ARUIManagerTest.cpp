/*
 * Onboarding hints are run through a simulated AR session, and the tests check which picture and
 * text show, how they fade and when the next hint follows. The ARUIManager holds a queue of steps,
 * each with a goal that a tracked plane or an announced placement meets, while the
 * ARUXAnimationManager shows the hint and announces the end of its fade-out. The first fixture
 * builds everything but the steps, so a test can prepare the world before calling Start. The
 * second adds a camera, a raycast manager and a tap-to-place component over a floor already found,
 * and counts copies made apart from placements announced.
 */
#include "AppManagement/AppUIManager.h"
#include "Interaction/ARUIManager.h"
#include "Interaction/ARUXAnimationManager.h"
#include "Interaction/PlaceObjectsOnPlane.h"
#include "SimulatedFloor.h"

#include "engine/ar/ARDevice.h"
#include "engine/ar/ARPlane.h"
#include "engine/ar/ARPlaneManager.h"
#include "engine/ar/ARRaycastManager.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestDriver.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Step = ARUIManager::InstructionUI;
using Goal = ARUIManager::InstructionGoals;

// The simulated session, tracking while the phone looks at the ceiling, the
// AR origin with its plane manager and the hints' steps, and the hint area
// with its text and two of its pictures, on a 0.05 s frame.
struct ARUIManagerTest : ::testing::Test {
    // One frame is 0.05 s, which changes the alpha by 0.05 in the 1 s fade-in and by 0.1 in the
    // 0.5 s fade-out; the tolerances below allow for being one frame off.
    engine::TestDriver d { 0.05f };
    SimulatedFloor session { d };
    engine::SceneObject* origin { nullptr };
    engine::ARPlaneManager* planes { nullptr };
    ARUXAnimationManager* animations { nullptr };
    engine::ui::Text* text { nullptr };
    engine::SceneObject* findAPlane { nullptr };
    engine::SceneObject* tapToPlace { nullptr };
    ARUIManager* steps { nullptr };
    // Counts the announcements made through the world's event, including those made for a hint
    // that is cleared without a fade.
    int fadeOffs { 0 };

    ARUIManagerTest()
    {
        d.world.GetLog().SetCapture(true);
        d.world.GetLog().SetEchoToStderr(false);
        // A square screen of 1000 pixels puts its centre at (500, 500), where the placement tests
        // tap.
        engine::ScreenSize::Of(d.world).size = { 1000.0f, 1000.0f };
        origin = &d.world.CreateObject("XR Origin");
        planes = &origin->AddComponent<engine::ARPlaneManager>();

        auto& area = d.world.CreateObject("Hints");
        animations = &area.AddComponent<ARUXAnimationManager>();
        text = &area.CreateChild("Text").AddComponent<engine::ui::Text>();
        animations->instructionText = text;
        findAPlane = &area.CreateChild("FindAPlane");
        findAPlane->AddComponent<engine::ui::Image>();
        tapToPlace = &area.CreateChild("TapToPlace");
        tapToPlace->AddComponent<engine::ui::Image>();
        animations->findAPlaneClip = findAPlane;
        animations->tapToPlaceClip = tapToPlace;
        ARUXAnimationManager::onFadeOffComplete(d.world).Add([this] { ++fadeOffs; });
    }

    // The hint steps on the origin, woken with the given steps.
    void Start(ARUIManager::UXHandle first = { Step::CrossPlatformFindAPlane, Goal::FoundAPlane },
        ARUIManager::UXHandle second = { Step::TapToPlace, Goal::PlacedAnObject }, ARUIManager::UXHandle third = { Step::None, Goal::None },
        bool fallback = false)
    {
        auto& object = origin->CreateChild("Steps");
        // The component is added to an inactive object and woken only once its fields are filled,
        // because the queue of steps is built from them on enabling.
        object.SetActive(false);
        steps = &object.AddComponent<ARUIManager>();
        steps->origin = origin;
        steps->animationManager = animations;
        steps->instructionalUI = first.InstructionalUI;
        steps->instructionalGoal = first.Goal;
        steps->secondaryInstructionUI = second.InstructionalUI;
        steps->secondaryGoal = second.Goal;
        steps->thirdInstructionUI = third.InstructionalUI;
        steps->thirdGoal = third.Goal;
        steps->coachingOverlayFallback = fallback;
        object.SetActive(true);
    }

    // Needs the plane manager on the origin. Frames pass inside this call, so a hint may fade or
    // change before it returns; one test reads the result as the time the floor took to come.
    float AddFloor() { return session.FindFloor(*planes); }
    // Raises the placement event directly, with no tap, ray or object, so the steps can be tested
    // without a tap-to-place component.
    void Place() { PlaceObjectsOnPlane::onPlacedObject(d.world)(); }
    float Alpha() const { return text->color.w; }
};

TEST_F(ARUIManagerTest, FloorHintFadesInOverOneSecondAndGivesWayToTapToPlaceOnceAPlaneIsTracked)
{
    Start();
    d.Step();
    EXPECT_TRUE(findAPlane->ActiveSelf()) << "the first step shows the find-a-plane picture";
    EXPECT_EQ(text->text, "[AR_INSTRUCTION_MOVEDEVICE]") << "with its instruction";
    // With the frame already stepped this is 0.5 to 0.55 s into the fade-in, hence a tolerance
    // just over one frame's 0.05.
    d.StepSeconds(0.5f);
    EXPECT_NEAR(Alpha(), 0.5f, 0.06f) << "halfway through its 1 s fade-in";
    d.StepSeconds(1.0f);
    EXPECT_FLOAT_EQ(Alpha(), 1.0f) << "fully shown after 1 s";

    AddFloor();
    // Half of the 0.5 s fade-out. One frame is worth 0.1 of alpha here, which the tolerance of
    // 0.11 covers.
    d.StepSeconds(0.25f);
    EXPECT_NEAR(Alpha(), 0.5f, 0.11f) << "a tracked plane fades the hint out over 0.5 s";
    EXPECT_EQ(fadeOffs, 0) << "the fade-out is not over yet";
    // Brings the time since the floor to at least 0.65 s, past the 0.5 s fade-out, so the next
    // step has already taken over.
    d.StepSeconds(0.4f);
    EXPECT_EQ(fadeOffs, 1) << "the end of the fade-out is announced once";
    EXPECT_TRUE(tapToPlace->ActiveSelf()) << "the tap-to-place step follows";
    EXPECT_FALSE(findAPlane->ActiveSelf()) << "alone among the pictures";
    EXPECT_EQ(text->text, "[AR_INSTRUCTION_TAPTOPLACE]") << "with its instruction";

    // Lets the second hint finish its 1 s fade-in before the placement, since a goal met earlier
    // would clear it at once instead of fading it out.
    d.StepSeconds(1.5f);
    Place();
    d.StepSeconds(1.0f);
    EXPECT_EQ(fadeOffs, 2) << "a placement ends the tap-to-place step";
    EXPECT_FLOAT_EQ(Alpha(), 0.0f) << "and its hint is gone";
    EXPECT_EQ(steps->CurrentHandle().Goal, Goal::None) << "the last step, with no goal, stays current";
}

TEST_F(ARUIManagerTest, MeasuringAnObjectSkipsTheTapToPlaceHint)
{
    // The other hint tests have no AppUIManager in the world and do show the tap hint, so the mode
    // set here is what suppresses it.
    auto& ui = d.world.CreateObject("Showroom").AddComponent<AppUIManager>();
    ui.mode = AppUIManager::ScanObject;
    Start();
    d.Step();
    AddFloor();
    // One second leaves room for the floor hint's fade-out and for a following step to show
    // itself, so the absence of the tap hint means something.
    d.StepSeconds(1.0f);
    EXPECT_FALSE(tapToPlace->ActiveSelf()) << "no car is placed while measuring, so its hint never shows";
    EXPECT_NE(text->text, "[AR_INSTRUCTION_TAPTOPLACE]") << "nor its instruction";
}

TEST_F(ARUIManagerTest, StepWhoseGoalIsAlreadyReachedShowsNothing)
{
    // The floor has to be tracked before Start, so that the first step finds its goal met when it
    // comes up. Skipping it uses up that frame, and the tap hint needs a second one.
    AddFloor();
    Start();
    d.Step();
    EXPECT_FALSE(findAPlane->ActiveSelf()) << "a floor already tracked skips the floor hint";
    EXPECT_FALSE(steps->ProcessingInstructions()) << "nothing is shown for a skipped step";
    d.Step();
    EXPECT_TRUE(tapToPlace->ActiveSelf()) << "the next step comes on the following frame";
}

TEST_F(ARUIManagerTest, CoachingOverlayStepShowsThePlaneHintOnlyWithTheFallbackAndWaitsForItsGoalEither)
{
    // The pass without the fallback comes first because both passes share one picture, which the
    // pass with the fallback leaves active.
    for (bool fallback : { false, true }) {
        if (steps) {
            // The old steps must be gone, which takes a frame after Destroy, before new ones are
            // started on the same origin and hint area.
            d.world.Destroy(steps->Owner());
            d.Step();
        }
        Start({ Step::ARKitCoachingOverlay, Goal::FoundAPlane }, { Step::None, Goal::None }, { Step::None, Goal::None }, fallback);
        d.StepSeconds(1.0f);
        EXPECT_EQ(findAPlane->ActiveSelf(), fallback) << "fallback " << fallback << ": the plane hint stands in for the overlay only with the fallback";
        EXPECT_TRUE(steps->ProcessingInstructions()) << "fallback " << fallback << ": the step waits for its floor";
        EXPECT_EQ(steps->CurrentHandle().InstructionalUI, Step::ARKitCoachingOverlay) << "fallback " << fallback;
    }
}

TEST_F(ARUIManagerTest, GoalReachedDuringTheFadeInClearsTheHintAtOnce)
{
    Start();
    d.Step();
    // The fade-in takes 1 s, so a floor found in under 0.9 s is certain to interrupt it; a later
    // one would test the ordinary fade-out instead.
    ASSERT_LT(AddFloor(), 0.9f) << "the floor comes while the hint still fades in";
    EXPECT_FLOAT_EQ(Alpha(), 0.0f) << "the hint vanishes the frame the goal is reached";
    // No fade-out has run, yet its end must still be announced, so listeners get one signal for a
    // hint however it ended.
    EXPECT_EQ(fadeOffs, 1) << "and its fade-out counts as complete";
    d.Step();
    EXPECT_TRUE(tapToPlace->ActiveSelf()) << "the next step follows at once";
}

TEST_F(ARUIManagerTest, DisabledStepsHearNoPlacementAndRebuildTheirQueueWhenEnabled)
{
    AddFloor();
    Start();
    // The floor step is skipped because its floor is already there, so half a second is enough to
    // reach the tap-to-place step.
    d.StepSeconds(0.5f);
    ASSERT_TRUE(tapToPlace->ActiveSelf()) << "the tap-to-place step is up";
    steps->Owner().SetActive(false);
    // Raised while the steps are disabled, so it must be neither handled nor remembered for when
    // they are enabled again.
    Place();
    steps->Owner().SetActive(true);
    // Two seconds would let a fade-out of 0.5 s finish, so a placement wrongly taken into account
    // would show by now.
    d.StepSeconds(2.0f);
    EXPECT_TRUE(tapToPlace->ActiveSelf()) << "a placement while disabled does not end the step shown after the queue is rebuilt";
    EXPECT_EQ(steps->CurrentHandle().Goal, Goal::PlacedAnObject) << "the rebuilt queue waits for a placement";

    d.world.Destroy(steps->Owner());
    d.Step();
    // The event belongs to the world and outlives the component, so a handler left registered
    // would run on a destroyed object. Getting through these lines is the check.
    Place();
    d.Step();
    SUCCEED() << "a placement after the steps were destroyed reaches no handler";
}

// A tap-to-place component on the origin with its raycast manager, under a
// camera that looks straight down on a tracked floor.
struct PlaceObjectsOnPlaneTest : ARUIManagerTest {
    PlaceObjectsOnPlane* tap { nullptr };
    int placements { 0 };
    int spawned { 0 };

    PlaceObjectsOnPlaneTest()
    {
        auto& eye = d.world.CreateObject("ARCamera");
        auto& camera = eye.AddComponent<engine::Camera>();
        camera.nearClipPlane = 0.01f;
        eye.GetTransform().SetPositionAndRotation({ 0.0f, 2.0f, 0.0f }, engine::Math::LookRotation({ 0.0f, -1.0f, 0.0f }, { 0.0f, 0.0f, 1.0f }));
        auto& raycast = origin->AddComponent<engine::ARRaycastManager>();
        raycast.camera = &camera;
        tap = &origin->AddComponent<PlaceObjectsOnPlane>();
        tap->raycastManager = &raycast;
        // A factory called for each new copy, not for moving an existing one, so spawned can stay
        // at 1 while placements goes on counting.
        tap->placedTemplate = [this](engine::World& world) -> engine::SceneObject& {
            ++spawned;
            return world.CreateObject("Placed");
        };
        PlaceObjectsOnPlane::onPlacedObject(d.world).Add([this] { ++placements; });
        AddFloor();
        // Straight over the floor's middle.
        const engine::Vec3 middle = planes->Trackables().front()->Center();
        // The plane need not be centred on the world origin, so the camera is moved over its
        // actual middle. The list of planes is filled only after AddFloor, which must come first.
        eye.GetTransform().SetPositionAndRotation(middle + engine::Vec3 { 0.0f, 2.0f, 0.0f },
            engine::Math::LookRotation({ 0.0f, -1.0f, 0.0f }, { 0.0f, 0.0f, 1.0f }));
        d.Step();
    }
};

TEST_F(PlaceObjectsOnPlaneTest, TapOnTheFloorPlacesUpToTheLimitThenMovesTheLastOne)
{
    // With a limit of one, the first tap uses up the allowance and the second has to reuse
    // spawnedObject. Its 60 pixels to the side are enough to tell a move from a copy left in
    // place.
    tap->maxNumberOfObjectsToPlace = 1;
    d.Tap({ 500.0f, 500.0f });
    d.Step();
    ASSERT_NE(tap->spawnedObject.Get(), nullptr) << "a tap on the floor places a copy";
    EXPECT_NEAR(tap->spawnedObject->GetTransform().Position().y, 0.0f, 1e-3f) << "on the floor";
    const float firstX = tap->spawnedObject->GetTransform().Position().x;
    d.Tap({ 560.0f, 500.0f });
    d.Step();
    EXPECT_EQ(spawned, 1) << "no more copies than the limit";
    EXPECT_GT(std::abs(tap->spawnedObject->GetTransform().Position().x - firstX), 0.05f) << "the second tap moves the copy";
    EXPECT_EQ(placements, 2) << "every hit is announced";
}

TEST_F(PlaceObjectsOnPlaneTest, TapOffTheFloorIsNotAPlacement)
{
    // The phone turned to the ceiling: no ray reaches the floor.
    auto& eye = tap->raycastManager->camera->GetTransform();
    // The camera stays where it is and only turns, so the same tap at the screen centre that would
    // hit the floor now sends its ray upwards.
    eye.SetRotation(engine::Math::LookRotation({ 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, 1.0f }));
    d.Tap({ 500.0f, 500.0f });
    d.Step();
    EXPECT_EQ(placements, 0) << "a tap that misses every plane places nothing and announces nothing";
    EXPECT_EQ(spawned, 0) << "no copy is made";
}

}
