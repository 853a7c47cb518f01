/*
 * Steps a simulated world and checks that a Rigidbody and its Transform agree in both directions:
 * the simulation moves the Transform, and a Transform set from code moves the body. Each test
 * builds its driver first, because the objects live in that driver's world, and then reads the
 * state left by Step or StepSeconds. Floor supplies the ground for the tests that need something
 * to land on.
 */
#include "engine/physics/Physics.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// A fixed 10 m floor whose top is at y = 0.
SceneObject& Floor(TestDriver& d)
{
    auto& floor = d.world.CreateObject("Floor");
    floor.GetTransform().SetPosition({ 0.0f, -0.5f, 0.0f });
    // The box is centred on its object, so a centre at -0.5 plus half the height of 1 puts the top
    // at 0.
    floor.AddComponent<BoxCollider>().SetSize({ 10.0f, 1.0f, 10.0f });
    return floor;
}

TEST(Rigidbody, ABoxFallsOntoTheFloorAndComesToRest)
{
    TestDriver d;
    Floor(d);
    auto& crate = d.world.CreateObject("Crate");
    crate.GetTransform().SetPosition({ 0.0f, 3.0f, 0.0f });
    crate.AddComponent<BoxCollider>();
    auto& body = crate.AddComponent<Rigidbody>();
    body.SetMass(10.0f);

    // Half a second of free fall covers about 1.23 m, from 3 to 1.77, so the crate is still in the
    // air for both checks.
    d.StepSeconds(0.5f);
    EXPECT_LT(crate.GetTransform().Position().y, 2.0f) << "gravity pulls the crate down, and its transform follows the body";
    EXPECT_LT(body.Velocity().y, -1.0f) << "the crate is falling";
    d.StepSeconds(3.0f);
    EXPECT_NEAR(crate.GetTransform().Position().y, 0.5f, 0.02f) << "the crate rests on the floor, half its height above it";
    EXPECT_NEAR(glm::length(body.Velocity()), 0.0f, 0.05f) << "the crate has stopped";
    EXPECT_NEAR(Math::Angle(crate.GetTransform().Rotation(), Math::Identity()), 0.0f, 1.0f) << "a flat landing does not tip it";
}

TEST(Rigidbody, MovingItsTransformFromCodeTeleportsTheBody)
{
    TestDriver d;
    Floor(d);
    auto& crate = d.world.CreateObject("Crate");
    crate.AddComponent<BoxCollider>();
    crate.GetTransform().SetPosition({ 0.0f, 0.5f, 0.0f });
    auto& body = crate.AddComponent<Rigidbody>();
    d.StepSeconds(0.5f);
    crate.GetTransform().SetPosition({ 3.0f, 0.5f, 2.0f });
    d.Step();
    EXPECT_NEAR(crate.GetTransform().Position().x, 3.0f, 0.01f) << "the body went where the code put it";
    RaycastHit hit;
    // The floor also lies under x = 3, z = 2, so a hit alone proves little. The ray must meet the
    // crate's top at y = 1 first for the body check below to hold.
    ASSERT_TRUE(Physics::Raycast(Ray { Vec3 { 3.0f, 5.0f, 2.0f }, -Math::Up }, hit, 10.0f)) << "rays find the body at its new place";
    EXPECT_EQ(hit.collider->AttachedRigidbody(), &body) << "the hit collider belongs to the body";
}

TEST(Rigidbody, AForceAndAKinematicBodyActAsTold)
{
    TestDriver d;
    auto& free = d.world.CreateObject("Free");
    free.AddComponent<BoxCollider>();
    auto& body = free.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    body.SetMass(2.0f);
    d.Step();
    body.AddForce({ 4.0f, 0.0f, 0.0f });
    d.Step();
    EXPECT_NEAR(body.Velocity().x, 2.0f * 0.02f, 1e-4f) << "4 N on 2 kg for one 0.02 s step gives 0.04 m/s";
    EXPECT_NEAR(body.Velocity().y, 0.0f, 1e-6f) << "without gravity it does not fall";

    auto& held = d.world.CreateObject("Held");
    held.GetTransform().SetPosition({ 0.0f, 5.0f, 0.0f });
    held.AddComponent<BoxCollider>();
    held.AddComponent<Rigidbody>().SetKinematic(true);
    // There is no floor here, so gravity would drop a dynamic body by nearly 5 m in this second.
    d.StepSeconds(1.0f);
    EXPECT_EQ(held.GetTransform().Position(), Vec3(0.0f, 5.0f, 0.0f)) << "a kinematic body stays where its transform is";
}

}
}
