/*
 * Checks that a wheel mesh moves with its suspension by scrubbing an animation clip instead of
 * playing it. The component turns its follower's height into a position from 0 to 1 within the
 * spring's travel, and the animator shows the clip at that point. The fixture builds the clip, the
 * animator layers and the collider node, then steps once so the follower's starting height is
 * taken as the rest. Tests lift the follower, step again and compare both the position and the
 * mesh height.
 */
#include "Vehicles/Driving/WheelPositionCompute.h"

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/assets/AnimationClip.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A car whose wheel mesh has a spring layer: "Rest" with no clip, and
// "Travel", a 1 s clip raising the mesh from 0.1 m down to 0.1 m up. Its
// collider node, with 0.2 m of travel, scrubs it by the follower's height.
struct Spring {
    engine::TestDriver d;
    engine::SceneObject& car { d.world.CreateObject("Car") };
    engine::SceneObject& mesh { car.CreateChild("Wheel") };
    engine::SceneObject& follower { car.CreateChild("Follower") };
    WheelPositionCompute* compute { nullptr };

    explicit Spring(float startHeight = 0.0f)
    {
        auto clip = std::make_shared<engine::AnimationClip>("Wheel_Travel");
        engine::AnimationClip::Curve c;
        // Must match the name of the mesh's node under the car, which carries the animator.
        c.path = "Wheel";
        c.property = engine::AnimationClip::Property::Translation;
        c.times = { 0.0f, 1.0f };
        // The clip spans 0.2 m, the same as the collider's travel, so the mesh height should equal
        // the follower's distance from its rest.
        c.values = { engine::Vec4(0.0f, -0.1f, 0.0f, 0.0f), engine::Vec4(0.0f, 0.1f, 0.0f, 0.0f) };
        clip->AddCurve(c);
        auto controller = std::make_shared<engine::AnimatorController>();
        // This layer takes index 0, which makes the spring layer index 1, the value given to
        // animationLayer below.
        controller->AddLayer("Base").AddState("Idle");
        auto& layer = controller->AddLayer("Spring");
        layer.AddState("Rest");
        layer.AddState(WheelPositionCompute::StateName, clip);
        auto& animator = car.AddComponent<engine::Animator>();
        animator.SetController(controller);

        // Set before the collider node is activated, because the component takes the height it
        // finds at its start as the rest.
        follower.GetTransform().SetLocalPosition({ 0.0f, startHeight, 0.0f });
        auto& collider = car.CreateChild("Collider");
        collider.SetActive(false);
        collider.AddComponent<engine::WheelCollider>().suspensionDistance = 0.2f;
        compute = &collider.AddComponent<WheelPositionCompute>();
        compute->target = &follower;
        compute->animator = &animator;
        compute->animationLayer = 1;
        collider.SetActive(true);
        d.Step();
    }

    // Takes a height within the car, not a distance from the rest: with a start of 0.3, Lift(0.3)
    // leaves the wheel at rest.
    void Lift(float height)
    {
        follower.GetTransform().SetLocalPosition({ 0.0f, height, 0.0f });
        d.Step();
    }
    float MeshHeight() const { return mesh.GetTransform().LocalPosition().y; }
};

}

TEST(WheelPositionCompute, TheWheelMeshFollowsItsWheelThroughTheSpringsTravel)
{
    struct Case {
        float start, height;
        float position, meshHeight;
        const char* what;
    };
    // The position is 0.5 plus the rise over the travel of 0.2 m. A rise of 0.05 gives 0.5 + 0.25
    // = 0.75, and the clip then puts the mesh at -0.1 + 0.75 * 0.2 = 0.05.
    for (const Case k : {
             Case { 0.0f, 0.0f, 0.5f, 0.0f, "at its start height the wheel rests in the middle of the travel" },
             Case { 0.0f, -0.1f, 0.0f, -0.1f, "half the travel down is the clip's start" },
             Case { 0.0f, 0.1f, 1.0f, 0.1f, "half the travel up is the clip's end" },
             Case { 0.0f, 0.05f, 0.75f, 0.05f, "between them the mesh moves in proportion" },
             Case { 0.3f, 0.3f, 0.5f, 0.0f, "the rest is wherever the follower started" },
         }) {
        Spring s(k.start);
        s.Lift(k.height);
        EXPECT_NEAR(s.compute->position, k.position, 1e-4f) << k.what;
        EXPECT_NEAR(s.MeshHeight(), k.meshHeight, 1e-4f) << k.what << ": the mesh sits there once the animator has stepped";
        ASSERT_TRUE(s.compute->wheel) << "the wheel collider is found on the component's own node";
    }
}

TEST(WheelPositionCompute, AForcedPositionHoldsWhateverTheWheelDoes)
{
    Spring s;
    s.compute->forcePos = true;
    s.compute->position = 0.25f;
    // Unforced, this height would give 0.75, well away from the 0.25 set by hand, so the checks
    // can tell which of the two was used.
    s.Lift(0.05f);
    EXPECT_EQ(s.compute->position, 0.25f) << "a position set from outside is kept";
    EXPECT_NEAR(s.MeshHeight(), -0.05f, 1e-4f) << "and shown: a quarter of the way up the clip";
}
