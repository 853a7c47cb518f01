/*
 * Drives a four-wheeled car over a flat floor and checks suspension load, ground contact, drive,
 * steering, braking and wheel slip. Car builds the whole scene in its constructor, and each test
 * makes its own. The tests on the floor first step the world so the springs settle, then set the
 * wheel inputs through Drive and step again before reading results. Contact data comes from
 * GetGroundHit, which fills its argument only for a grounded wheel, so its return value is checked
 * before the hit is used.
 */
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <array>

namespace engine {
namespace {

constexpr float CarMass = 1000.0f;
constexpr float Gravity = 9.81f;

// A 1000 kg car on four wheels (front left, front right, rear left, rear
// right) above a large floor whose top is at y = 0.
struct Car {
    // Must stay the first member: members are initialised in declaration order, and root is
    // created from d.world. The body and wheel pointers refer to components of objects in that
    // same world.
    TestDriver d;
    SceneObject& root { d.world.CreateObject("Car") };
    Rigidbody* body { nullptr };
    std::array<WheelCollider*, 4> wheels {};

    Car()
    {
        auto& floor = d.world.CreateObject("Floor");
        floor.GetTransform().SetPosition({ 0.0f, -0.5f, 0.0f });
        floor.AddComponent<BoxCollider>().SetSize({ 400.0f, 1.0f, 400.0f });

        // The body box is 0.4 high, so at 0.7 its underside is 0.5 above the floor and the car is
        // held up by its wheels.
        root.GetTransform().SetPosition({ 0.0f, 0.7f, 0.0f });
        root.AddComponent<BoxCollider>().SetSize({ 1.6f, 0.4f, 4.0f });
        body = &root.AddComponent<Rigidbody>();
        body->SetMass(CarMass);
        // The mounts are symmetric about the root, which is what lets the load test expect an
        // equal quarter on each wheel. Indices 0 and 1 are the front pair at positive z, and Drive
        // relies on that order.
        const Vec3 mounts[4] = { { -0.8f, 0.0f, 1.4f }, { 0.8f, 0.0f, 1.4f }, { -0.8f, 0.0f, -1.4f }, { 0.8f, 0.0f, -1.4f } };
        for (int i = 0; i < 4; ++i) {
            auto& w = root.CreateChild("Wheel" + std::to_string(i));
            w.GetTransform().SetLocalPosition(mounts[i]);
            wheels[i] = &w.AddComponent<WheelCollider>();
        }
    }
    // Overwrites all three inputs on each wheel, so an argument left out resets its input to zero:
    // Drive(0) also releases the brake and straightens the wheels. The values then stay in force
    // until the next call.
    void Drive(float torque, float steer = 0.0f, float brake = 0.0f)
    {
        for (int i = 0; i < 4; ++i) {
            wheels[i]->motorTorque = torque;
            wheels[i]->brakeTorque = brake;
            wheels[i]->steerAngle = i < 2 ? steer : 0.0f;
        }
    }
    // A magnitude without a sign, which also includes vertical motion. It cannot tell forward from
    // backward, so tests that care about direction compare positions.
    float Speed() const { return glm::length(body->Velocity()); }
};

TEST(WheelCollider, TheSuspensionCarriesItsShareOfTheLoadAtRest)
{
    Car car;
    car.d.StepSeconds(3.0f);
    // 1000 * 9.81 / 4 gives 2452.5 N per wheel. At rest the spring force equals this load, so the
    // compression is load over stiffness; a stiffness of 35000, for example, would give about 0.07
    // m.
    const float share = CarMass * Gravity / 4.0f;
    const float compression = share / car.wheels[0]->suspensionSpring.spring;
    for (auto* w : car.wheels) {
        SCOPED_TRACE(w->Owner().Name());
        WheelHit hit;
        ASSERT_TRUE(w->IsGrounded()) << "a wheel of a car on the floor is grounded";
        ASSERT_TRUE(w->GetGroundHit(hit)) << "a grounded wheel gives its hit";
        EXPECT_NEAR(hit.force, share, share * 0.02f) << "each wheel carries a quarter of the car's weight";
        // The extension is largest when the wheel hangs free, so the load's compression is
        // subtracted from the full travel.
        EXPECT_NEAR(w->SuspensionExtension(), w->suspensionDistance - compression, 0.003f)
            << "the spring is compressed by the load over its stiffness";
        EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f) << "the floor's normal points up";
        EXPECT_NEAR(hit.point.y, 0.0f, 1e-3f) << "the contact lies on the floor";
        EXPECT_TRUE(hit.collider && hit.collider->Owner().Name() == "Floor") << "the hit names the floor, never the car itself";
        Vec3 centre;
        Quat turn;
        w->GetWorldPose(centre, turn);
        EXPECT_NEAR(centre.y, w->radius, 2e-3f) << "the wheel's centre stands one radius above the floor";
    }
    EXPECT_NEAR(car.Speed(), 0.0f, 0.01f) << "the car stands still";
}

TEST(WheelCollider, AWheelOffTheGroundHangsAtFullTravelAndReportsNoHit)
{
    Car car;
    car.d.StepSeconds(1.0f);
    car.root.GetTransform().SetPosition({ 0.0f, 5.0f, 0.0f });
    // One step is needed after the teleport so that the wheels look for the ground from their new
    // height; the contact from the settled car would otherwise still be current.
    car.d.Step();
    for (auto* w : car.wheels) {
        SCOPED_TRACE(w->Owner().Name());
        WheelHit hit;
        // A marker value that no spring load would produce, so the later equality check shows that
        // the failed call did not write to the hit.
        hit.force = -1.0f;
        EXPECT_FALSE(w->IsGrounded()) << "a wheel 4 m above the floor is not grounded";
        EXPECT_FALSE(w->GetGroundHit(hit)) << "an airborne wheel gives no hit";
        EXPECT_EQ(hit.force, -1.0f) << "the hit is left as it was";
        EXPECT_FLOAT_EQ(w->SuspensionExtension(), w->suspensionDistance) << "the wheel hangs at the end of its travel";
    }
}

TEST(WheelCollider, TorqueDrivesForwardAndPositiveSteeringTurnsRight)
{
    Car car;
    car.d.StepSeconds(1.0f);
    car.Drive(400.0f);
    car.d.StepSeconds(2.0f);
    // Kept as the baseline for the steering phase, which measures its sideways travel from here
    // and not from the origin.
    const Vec3 p = car.root.GetTransform().Position();
    EXPECT_GT(p.z, 1.0f) << "motor torque drives the car along +z, its forward";
    EXPECT_NEAR(p.x, 0.0f, 0.05f) << "straight wheels keep it straight";
    WheelHit hit;
    ASSERT_TRUE(car.wheels[2]->GetGroundHit(hit)) << "the rear wheel is on the floor";
    EXPECT_GT(car.wheels[2]->Rpm(), 0.0f) << "the wheels roll forwards";

    car.Drive(400.0f, 20.0f);
    car.d.StepSeconds(1.5f);
    // Forward is a unit vector, so an x part of 0.1 means the nose has turned by roughly 6
    // degrees.
    const Vec3 heading = car.root.GetTransform().Forward();
    EXPECT_GT(car.root.GetTransform().Position().x, p.x + 0.2f) << "steering right takes the car towards +x";
    EXPECT_GT(heading.x, 0.1f) << "the car's nose turns to the right";
}

TEST(WheelCollider, TheBrakeStopsTheCarWithoutDrivingItBack)
{
    Car car;
    car.d.StepSeconds(1.0f);
    car.Drive(600.0f);
    car.d.StepSeconds(2.0f);
    // Without this check the test would also pass for a car that never moved.
    ASSERT_GT(car.Speed(), 2.0f) << "the car is moving";
    car.Drive(0.0f, 0.0f, 3000.0f);
    car.d.StepSeconds(3.0f);
    EXPECT_NEAR(car.Speed(), 0.0f, 0.05f) << "the brake stopped the car";
    // Speed may pass with up to 0.05 m/s left, which would add up to 0.05 m in the next second.
    // Comparing z within 0.01 m catches such a slow creep in either direction.
    const float z = car.root.GetTransform().Position().z;
    car.d.StepSeconds(1.0f);
    EXPECT_NEAR(car.root.GetTransform().Position().z, z, 0.01f) << "a held brake keeps it still";
}

TEST(WheelCollider, DriveBeyondTheGripSpinsTheWheel)
{
    Car car;
    car.d.StepSeconds(1.0f);
    // The grip is lowered on each wheel before the torque is applied, so no wheel can hold the car
    // back or pull it along with normal friction.
    for (auto* w : car.wheels) {
        w->forwardFriction.stiffness = 0.1f;
    }
    car.Drive(2000.0f);
    car.d.Step(5);
    WheelHit hit;
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit)) << "the wheel is on the floor";
    EXPECT_GT(hit.forwardSlip, 0.5f) << "torque far beyond a slippery floor's grip makes the wheel spin";
    // Only the torque is removed and the low stiffness stays, so the slip has to vanish because
    // the wheel is no longer driven, not because the grip came back.
    car.Drive(0.0f);
    car.d.Step(2);
    ASSERT_TRUE(car.wheels[0]->GetGroundHit(hit)) << "the wheel is on the floor";
    EXPECT_NEAR(hit.forwardSlip, 0.0f, 1e-3f) << "without torque the tyre grips and rolls again";
}

}
}
