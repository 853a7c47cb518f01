/*
 * Checks how an animator moves through its states and poses the scene, by setting parameters,
 * stepping frames of fixed length and reading back the current state and a node's local x. Most
 * tests share a car whose controller has a layer without motion, a door layer driven by parameters
 * and a wheel layer for looping. Parameters are set between steps and take effect on the next
 * step, while playing a state directly shows at once. The last tests build a controller for an
 * object of its own, first in code and then from JSON data, where bad entries must be logged and
 * the rest must still work.
 */
#include "engine/anim/Animator.h"
#include "engine/assets/ComponentData.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

// A clip moving one node along x from 0 to `to` over `length` seconds.
std::shared_ptr<AnimationClip> Slide(const std::string& name, const std::string& path, float length, float to,
                                     AnimationClip::Interpolation interpolation = AnimationClip::Interpolation::Linear)
{
    auto clip = std::make_shared<AnimationClip>(name);
    AnimationClip::Curve c;
    c.path = path;
    c.property = AnimationClip::Property::Translation;
    c.interpolation = interpolation;
    // Times and values pair up by index: the first key is x = 0 at 0 s, the second x = `to` at
    // `length`. With both set to 1, the linear pose at 0.5 s is x = 0.5.
    c.times = { 0.0f, length };
    c.values = { Vec4(0.0f), Vec4(to, 0.0f, 0.0f, 0.0f) };
    clip->AddCurve(c);
    return clip;
}

// A car root with a door; the animator's layer 0 idles, layer 1 ("Door")
// goes Closed -(trigger Open)-> Opening (0.1 s) -(end)-> Open -(trigger
// Close, bool Unlocked)-> Closed; layer 2 ("Wheel") loops a 1 s slide.
class AnimatorTest : public ::testing::Test {
protected:
    // The initialisers create the car in the driver's world and then its children, so `driver`,
    // `car`, `door` and `wheel` must stay declared in this order.
    AnimatorTest()
        : car(driver.world.CreateObject("Car"))
        , door(car.CreateChild("Door"))
        , wheel(car.CreateChild("Wheel"))
    {
        // Captured from the start, since later tests search the log for the messages the animator
        // writes.
        driver.world.GetLog().SetCapture(true);
        auto c = std::make_shared<AnimatorController>();
        c->AddParameter("Open", AnimatorController::ParameterType::Trigger);
        c->AddParameter("Close", AnimatorController::ParameterType::Trigger);
        c->AddParameter("Unlocked", AnimatorController::ParameterType::Bool);
        // Layers are numbered in the order they are added, and the tests rely on it: Base is 0,
        // Door is 1 and Wheel is 2.
        c->AddLayer("Base").AddState("Idle");
        auto& doorLayer = c->AddLayer("Door");
        // No default state is named, so the layer starts in the one added first.
        doorLayer.AddState("Closed");
        doorLayer.AddState("Opening", Slide("Door_Open", "Door", 0.1f, 1.0f));
        doorLayer.AddState("Open");
        doorLayer.AddTransition("Closed", "Opening", "Open");
        // Without a trigger the transition waits for the end of the clip.
        doorLayer.AddTransition("Opening", "Open");
        // Needs both the bool at true and the trigger. Either one alone leaves the door open.
        doorLayer.AddBoolTransition("Open", "Closed", "Unlocked", true, "Close");
        auto& wheelLayer = c->AddLayer("Wheel");
        // The clip's path is looked up from the animator's object, so "Wheel" means the car's
        // child. The last argument makes the state loop, which is what sets it apart from "Still"
        // below.
        wheelLayer.AddState("Spin", Slide("Wheel_Spin", "Wheel", 1.0f, 1.0f), true);
        wheelLayer.AddState("Still", Slide("Wheel_Still", "Wheel", 1.0f, 1.0f), false);
        animator = &car.AddComponent<Animator>();
        animator->SetController(c);
    }

    AnimatorStateInfo Door() const { return animator->GetCurrentAnimatorStateInfo(1); }

    TestDriver driver; // 20 ms frames
    SceneObject& car;
    SceneObject& door;
    SceneObject& wheel;
    Animator* animator { nullptr };
};

}

TEST_F(AnimatorTest, TriggerMovesClosedToOpeningToOpen)
{
    driver.Step();
    EXPECT_TRUE(Door().IsName("Closed")) << "the layer starts in its default state";
    animator->SetTrigger("Open");
    // The frame that takes the transition also advances the new state, so the door has already
    // moved: 0.02 s of 0.1 s is 0.2.
    driver.Step();
    EXPECT_TRUE(Door().IsName("Opening")) << "the trigger fires the transition on the next frame";
    EXPECT_FLOAT_EQ(Door().normalizedTime, 0.2f) << "one 20 ms frame into a 0.1 s clip";
    EXPECT_FLOAT_EQ(door.GetTransform().LocalPosition().x, 0.2f) << "the clip poses the door";
    // Five frames in all make 0.1 s, the exact end of the clip. The state is still Opening there
    // and is left on the frame after.
    driver.Step(4);
    EXPECT_TRUE(Door().IsName("Opening"));
    EXPECT_FLOAT_EQ(Door().normalizedTime, 1.0f) << "five frames reach the end of the clip";
    EXPECT_FLOAT_EQ(door.GetTransform().LocalPosition().x, 1.0f);
    driver.Step();
    EXPECT_TRUE(Door().IsName("Open")) << "at its end the state leaves by exit time";
    EXPECT_FLOAT_EQ(door.GetTransform().LocalPosition().x, 1.0f) << "a state without a clip keeps the pose";
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("Idle")) << "other layers are untouched";
    // "Open" only leads out of Closed, and the door is now in Open, which waits for "Close".
    animator->SetTrigger("Open");
    driver.Step();
    EXPECT_TRUE(Door().IsName("Open")) << "a trigger no transition of the current state uses changes nothing";
}

TEST_F(AnimatorTest, BoolGatesATransition)
{
    // Puts the door layer straight into Open, without passing through Opening.
    animator->Play("Open", 1);
    // Set while the bool is still false, so the trigger has to stay pending over the three frames
    // below.
    animator->SetTrigger("Close");
    driver.Step(3);
    EXPECT_TRUE(Door().IsName("Open")) << "the close transition waits for Unlocked";
    animator->SetBool("Unlocked", true);
    EXPECT_TRUE(animator->GetBool("Unlocked"));
    driver.Step();
    EXPECT_TRUE(Door().IsName("Closed")) << "the pending trigger fires once the bool holds";
    // "Unlocked" is still true here, so a trigger left pending would close the door again within
    // the two frames.
    animator->Play("Open", 1);
    driver.Step(2);
    EXPECT_TRUE(Door().IsName("Open")) << "the trigger was consumed by its transition";
}

TEST_F(AnimatorTest, LoopingStateWrapsNonLoopingHolds)
{
    driver.Step(60); // 1.2 s
    auto spin = animator->GetCurrentAnimatorStateInfo(2);
    EXPECT_TRUE(spin.IsName("Spin"));
    EXPECT_TRUE(spin.loop);
    EXPECT_NEAR(spin.normalizedTime, 1.2f, 1e-5f) << "normalized time counts passes past 1";
    // 1.2 passes leave 0.2 of the second one, and the slide goes from 0 to 1, so x is 0.2. The
    // tolerance takes up the rounding of 60 added frame times.
    EXPECT_NEAR(wheel.GetTransform().LocalPosition().x, 0.2f, 1e-5f) << "the looping pose wraps to the second pass";

    // Playing a state starts its time from zero, so another 60 frames give 1.2 again and not 2.4.
    animator->Play("Still", 2);
    driver.Step(60);
    auto still = animator->GetCurrentAnimatorStateInfo(2);
    EXPECT_NEAR(still.normalizedTime, 1.2f, 1e-5f) << "a non-looping state's normalized time also grows past 1";
    EXPECT_FLOAT_EQ(wheel.GetTransform().LocalPosition().x, 1.0f) << "while its pose holds the last key";
}

TEST_F(AnimatorTest, PlayAtNormalizedTimeSamplesThatPose)
{
    // No frame is stepped before the two checks, so the pose must come from the call itself.
    animator->Play("Spin", -1, 0.5f);
    EXPECT_FLOAT_EQ(wheel.GetTransform().LocalPosition().x, 0.5f) << "Play poses at once, half way";
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(2).normalizedTime, 0.5f) << "layer -1 finds the layer holding the state";
    driver.Step();
    EXPECT_FLOAT_EQ(wheel.GetTransform().LocalPosition().x, 0.52f) << "then time runs on from there";

    // At half speed a 20 ms frame adds 0.01 s, and the clip lasts 1 s, so 0.52 becomes 0.53.
    animator->speed = 0.5f;
    driver.Step();
    EXPECT_FLOAT_EQ(animator->GetCurrentAnimatorStateInfo(2).normalizedTime, 0.53f) << "speed scales the frame time";
}

TEST_F(AnimatorTest, StepInterpolationHoldsEachKey)
{
    auto c = std::make_shared<AnimatorController>();
    c->AddLayer("Base").AddState("Steps", Slide("S", "Door", 1.0f, 1.0f, AnimationClip::Interpolation::Step));
    // Replaces the fixture's controller on the same animator, so the path "Door" still finds the
    // car's door.
    animator->SetController(c);
    // Just short of the second key, where a linear curve would give 0.99 and a step curve still
    // gives 0.
    animator->Play("Steps", 0, 0.99f);
    EXPECT_FLOAT_EQ(door.GetTransform().LocalPosition().x, 0.0f) << "a step curve keeps the earlier key until the next";
}

TEST_F(AnimatorTest, LayersAndUnknownNames)
{
    EXPECT_EQ(animator->GetLayerCount(), 3);
    EXPECT_EQ(animator->GetLayerIndex("Door"), 1);
    EXPECT_EQ(animator->GetLayerIndex("Roof"), -1) << "an unknown layer has no index";
    EXPECT_EQ(animator->GetCurrentAnimatorStateInfo(7).name, "") << "a layer that does not exist reports no state";
    animator->SetTrigger("Fly");
    EXPECT_TRUE(driver.world.GetLog().Contains("[Animator] Parameter 'Fly' does not exist.")) << "an unknown parameter is logged";
    // No frame has run in this test, so the door layer already reports its default state once the
    // controller is set.
    animator->Play("Nowhere", 1);
    EXPECT_TRUE(Door().IsName("Closed")) << "playing an unknown state changes nothing";
}

TEST_F(AnimatorTest, SplashDefinitionInCodeReachesWait)
{
    SceneObject& splash = driver.world.CreateObject("Splash");
    auto c = std::make_shared<AnimatorController>();
    auto& layer = c->AddLayer("Base");
    layer.AddState("Intro", Slide("Intro", "", 0.5f, 3.0f));
    layer.AddState("Wait");
    layer.AddTransition("Intro", "Wait");
    auto& a = splash.AddComponent<Animator>();
    a.SetController(c);
    // 25 frames of 20 ms make exactly the 0.5 s of the clip, and the state is left one frame
    // later, as with the door.
    driver.Step(25);
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Intro")) << "0.5 s of intro have just run";
    EXPECT_FLOAT_EQ(splash.GetTransform().LocalPosition().x, 3.0f) << "the empty path animates the animator's own object";
    driver.Step();
    EXPECT_TRUE(a.GetCurrentAnimatorStateInfo(0).IsName("Wait")) << "then layer 0 rests in Wait";
    EXPECT_FLOAT_EQ(a.GetCurrentAnimatorStateInfo(0).length, 1.0f) << "a state without a clip lasts 1 s";
}

TEST_F(AnimatorTest, DefinitionFromModelExtras)
{
    // The layout the sample models carry on their root.
    const auto data = ComponentData::Parse(R"({
        "layers": [
            {"name": "Base", "defaultState": "Idle", "states": [{"name": "Idle", "clip": "", "loop": false}]},
            {"name": "FL", "defaultState": "Wait",
             "states": [{"name": "Wait", "clip": ""}, {"name": "Open", "clip": "Missing_Clip"}, {"name": "Close", "clip": ""}],
             "transitions": [{"from": "Wait", "to": "Open", "trigger": "OpenFLDoor"},
                             {"from": "Open", "to": "Close", "trigger": "CloseFLDoor"},
                             {"from": "Open", "to": "Nowhere", "trigger": "CloseFLDoor"}]}
        ],
        "parameters": [{"name": "OpenFLDoor", "type": "trigger"}, {"name": "CloseFLDoor", "type": "trigger"}, {"name": "Bad", "type": "float"}]
    })");
    // The data holds three bad entries: a clip that does not exist, a transition to a state that
    // does not exist and a parameter of type "float". Each must be logged without stopping the
    // import.
    ASSERT_TRUE(data);
    SceneObject& model = driver.world.CreateObject("Model");
    Animator* a = Animator::FromData(model, *data);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetLayerCount(), 2);
    EXPECT_EQ(a->GetLayerIndex("FL"), 1);
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(1).IsName("Wait")) << "the default state is taken by name";
    EXPECT_TRUE(driver.world.GetLog().Contains("names a missing clip Missing_Clip")) << "a missing clip is logged";
    EXPECT_TRUE(driver.world.GetLog().Contains("names a missing state")) << "a transition to a missing state is logged";
    EXPECT_TRUE(driver.world.GetLog().Contains("\"float\"")) << "a parameter of an unknown type is logged";
    // The state Open names the missing clip, yet it must still exist and be reachable.
    a->SetTrigger("OpenFLDoor");
    driver.Step();
    EXPECT_TRUE(a->GetCurrentAnimatorStateInfo(1).IsName("Open")) << "the imported transition fires";
}
