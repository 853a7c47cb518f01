/*
 * Drives a simulated car and checks when the dust and skid-mark systems of one wheel play. The
 * tests build a WheelWithEffects, step simulated time and then read whether a system plays or is
 * active. Where ground contact matters, the wheel's grounded state is asserted before the effect,
 * so a car in the wrong place isn't taken for a wrong effect. Dust is checked against ground
 * contact, marks against steering angle and rotationWay as well.
 */
#include "DrivingFixture.h"

#include "Vehicles/Driving/WheelVFXManager.h"

#include "engine/render/ParticleSystem.h"

#include <gtest/gtest.h>

namespace {

// The front-left wheel of the test car with its dust and its skid marks.
struct WheelWithEffects {
    DrivingCar c;
    WheelVFXManager* vfx { nullptr };
    engine::ParticleSystem* dust { nullptr };
    engine::ParticleSystem* marks { nullptr };

    explicit WheelWithEffects(engine::Vec3 at = { 0.0f, 0.7f, 0.0f }, int rotationWay = 1)
        : c(at)
    {
        c.car->m_MaximumSteerAngle = 28.0f;
        auto& effects = c.wheels[0]->Owner().CreateChild("Effects");
        dust = &effects.CreateChild("Dust").AddComponent<engine::ParticleSystem>();
        marks = &effects.CreateChild("Marks").AddComponent<engine::ParticleSystem>();
        // Sits below the wheel's object because its car is not assigned here; the first test
        // expects the manager to find it among its parents.
        vfx = &effects.AddComponent<WheelVFXManager>();
        vfx->particlesToActivateOnGround = { dust };
        vfx->steeringEffect = marks;
        vfx->wheelCollider = c.wheels[0];
        vfx->rotationWay = rotationWay;
    }

    // MoveFor takes steering as a share of the maximum angle, so 26 degrees becomes 26 / 28, about
    // 0.93 of full lock.
    void Steer(float degrees, float seconds = 0.1f) { c.MoveFor(seconds, degrees / c.car->m_MaximumSteerAngle, 0.0f, 0.0f); }
};

TEST(WheelVFXManager, DustPlaysFromTheLandingAndStopsWhenTheWheelLifts)
{
    WheelWithEffects w({ 0.0f, 3.0f, 0.0f });
    w.c.d.StepSeconds(0.1f);
    ASSERT_FALSE(w.c.wheels[0]->IsGrounded()) << "the car starts in the air";
    EXPECT_FALSE(w.dust->IsPlaying()) << "no dust from a wheel in the air";
    w.c.d.StepSeconds(1.5f);
    ASSERT_TRUE(w.c.wheels[0]->IsGrounded()) << "the car has landed";
    EXPECT_TRUE(w.dust->IsPlaying()) << "the landing starts the dust";
    EXPECT_EQ(w.vfx->car.Get(), w.c.car) << "the manager found the car among its parents";
    w.c.root->GetTransform().SetPosition({ 0.0f, 4.0f, 0.0f });
    // Kept short so that the car cannot fall back to the ground before the checks.
    w.c.d.StepSeconds(0.06f);
    ASSERT_FALSE(w.c.wheels[0]->IsGrounded()) << "the car was lifted";
    EXPECT_FALSE(w.dust->IsPlaying()) << "lifting the wheel stops the dust";
}

struct SteerCase {
    int rotationWay;
    float degrees;
    bool marks;
};

TEST(WheelVFXManager, SkidMarksPlayOnlyInSharpTurnsToTheirSide)
{
    // The angle that marks lies between 24 and 26 degrees. Way 1 needs a positive angle and way -1
    // a negative one; way 0 is expected to mark on the negative side too.
    const SteerCase cases[] = {
        { 1, 26.0f, true }, { 1, -26.0f, false }, { 1, 24.0f, false },
        { -1, -26.0f, true }, { -1, 26.0f, false }, { 0, -26.0f, true },
    };
    for (const auto& k : cases) {
        // A new car for each case, so marks started by one case cannot carry over into the next.
        WheelWithEffects w({ 0.0f, 0.7f, 0.0f }, k.rotationWay);
        w.c.d.StepSeconds(1.0f);
        w.Steer(k.degrees);
        EXPECT_EQ(w.marks->IsPlaying(), k.marks) << "rotation way " << k.rotationWay << ", steering " << k.degrees << " degrees";
    }
}

TEST(WheelVFXManager, MarksAreLeftAsTheyWereWhileTheWheelIsInTheAir)
{
    WheelWithEffects w;
    w.c.d.StepSeconds(1.0f);
    w.Steer(27.0f);
    ASSERT_TRUE(w.marks->IsPlaying()) << "a sharp right turn on the ground marks";
    w.c.root->GetTransform().SetPosition({ 0.0f, 4.0f, 0.0f });
    // On the ground, straightening would end the turn that marks; here the wheel is already lifted
    // when the steering changes.
    w.Steer(0.0f, 0.06f);
    ASSERT_FALSE(w.c.wheels[0]->IsGrounded()) << "the car was lifted";
    EXPECT_TRUE(w.marks->IsPlaying()) << "straightening in the air leaves the marks as they were";
}

TEST(WheelVFXManager, SetActivateShowsAndHidesEverySystem)
{
    WheelWithEffects w;
    w.vfx->SetActivate(false);
    EXPECT_FALSE(w.dust->Owner().ActiveSelf()) << "the dust is hidden between drives";
    EXPECT_FALSE(w.marks->Owner().ActiveSelf()) << "the marks are hidden between drives";
    w.vfx->SetActivate(true);
    EXPECT_TRUE(w.dust->Owner().ActiveSelf() && w.marks->Owner().ActiveSelf()) << "a drive shows them again";
}

}
