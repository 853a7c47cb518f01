/*
 * Drives a simulated car through throttle, brake and handbrake commands and checks what the
 * controller makes of them: gear, revs, wheel torques, tyre grip, top speed and splash feedback.
 * Commands mostly go in through the fixture's MoveFor, which sets the input fields and then steps
 * the physics, so a check made afterwards sees what the last step left on the wheels. A brake
 * command is negative, with -1 as full brake. Cars are built afresh for each test, so no speed or
 * torque carries over.
 */
#include "DrivingFixture.h"

#include <gtest/gtest.h>

namespace {

// Signed speed in metres per second, negative when the car rolls backwards: -2.5 is about 5.6 mph
// in reverse.
float ForwardSpeed(const DrivingCar& c) { return glm::dot(c.body->Velocity(), c.root->GetTransform().Forward()); }

TEST(CarController, GearsRiseWithSpeedAndFallWhenTheCarSlows)
{
    DrivingCar c;
    c.d.StepSeconds(1.0f);
    EXPECT_EQ(c.car->CurrentGear(), 0) << "a car at rest is in first gear";
    int highest = 0;
    float lastRevs = 0.0f;
    // 300 single steps of 0.02 s make six seconds. Stepping one at a time lets the revs be checked
    // in every step, including those where the gear changes.
    for (int i = 0; i < 300; ++i) {
        c.MoveFor(0.02f, 0.0f, 1.0f, 0.0f);
        highest = std::max(highest, c.car->CurrentGear());
        lastRevs = c.car->Revs();
        ASSERT_GE(lastRevs, 0.0f) << "revs never fall below 0";
        ASSERT_LE(lastRevs, 1.0f) << "revs never pass 1";
    }
    // With five gears, half the top speed gives 0.5 * 5 = 2.5, so gear 2. At the full top speed
    // the product is 5, which the min brings back to 4, the last gear counted from 0.
    const float s = c.car->CurrentSpeed() / c.car->MaxSpeed();
    EXPECT_GE(highest, 2) << "six seconds of full throttle climb through the gears";
    EXPECT_EQ(c.car->CurrentGear(), std::min(4, static_cast<int>(s * CarController::NoOfGears)))
        << "the gear is the fifth of the top speed the car is in";
    // The loop ends at 4 mph because a brake held below 5 mph starts to reverse the car. The limit
    // of 1000 steps, 20 seconds, keeps a car that never slows from hanging the test.
    for (int i = 0; i < 1000 && c.car->CurrentSpeed() > 4.0f; ++i) {
        c.MoveFor(0.02f, 0.0f, 0.0f, -1.0f);
    }
    EXPECT_EQ(c.car->CurrentGear(), 0) << "braking down to walking pace shifts back down to first";
}

TEST(CarController, TheBrakeStopsAFastCarAndReversesASlowOne)
{
    DrivingCar c;
    c.MoveFor(2.0f, 0.0f, 1.0f, 0.0f);
    ASSERT_GT(c.car->CurrentSpeed(), 10.0f) << "two seconds of throttle pass 5 mph";
    const float before = c.car->CurrentSpeed();
    // One step with both pedals down: the brake has to win on all four wheels even though the
    // throttle is still at full.
    c.MoveFor(0.02f, 0.0f, 1.0f, -1.0f);
    for (auto* w : c.wheels) {
        EXPECT_FLOAT_EQ(w->brakeTorque, c.car->m_BrakeTorque) << "above 5 mph going forward, the brake button brakes";
    }
    c.MoveFor(0.5f, 0.0f, 0.0f, -1.0f);
    EXPECT_LT(c.car->CurrentSpeed(), before) << "braking slows the car";

    DrivingCar slow;
    slow.d.StepSeconds(1.0f);
    slow.MoveFor(0.02f, 0.0f, 0.0f, -1.0f);
    for (auto* w : slow.wheels) {
        EXPECT_FLOAT_EQ(w->brakeTorque, 0.0f) << "below 5 mph the brake button does not brake";
        EXPECT_FLOAT_EQ(w->motorTorque, -slow.car->m_ReverseTorque) << "below 5 mph the brake button drives backwards";
    }
    slow.MoveFor(4.0f, 0.0f, 0.0f, -1.0f);
    // Past 5 mph backwards, a rule that looked at the amount of speed alone would switch to
    // braking. The torque check that follows therefore shows that the direction counts too.
    EXPECT_LT(ForwardSpeed(slow), -2.5f) << "held, the brake button backs the car up past 5 mph";
    for (auto* w : slow.wheels) {
        EXPECT_FLOAT_EQ(w->motorTorque, -slow.car->m_ReverseTorque) << "rolling backwards, the brake button keeps reversing";
    }
}

TEST(CarController, ReleasedPedalsLeaveNoTorqueBehind)
{
    DrivingCar c;
    c.car->m_CarDriveType = CarDriveType::RearWheelDrive;
    c.d.StepSeconds(1.0f);
    // Braking from rest reverses the car and so loads the wheels with reverse torque. The single
    // throttle step after it must clear that torque even from wheels 0 and 1, which a rear drive
    // does not power.
    c.MoveFor(0.5f, 0.0f, 0.0f, -1.0f);
    c.MoveFor(0.02f, 0.0f, 1.0f, 0.0f);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(c.wheels[static_cast<std::size_t>(i)]->brakeTorque, 0.0f) << "a released brake clears the brake torque";
        if (i < 2) {
            EXPECT_FLOAT_EQ(c.wheels[static_cast<std::size_t>(i)]->motorTorque, 0.0f)
                << "a front wheel of a rear-driven car keeps no reverse torque";
        } else {
            EXPECT_GT(c.wheels[static_cast<std::size_t>(i)]->motorTorque, 0.0f) << "a driven rear wheel takes the throttle";
        }
    }
    // The same at speed, where the button sets brake torque instead of reversing: two seconds to
    // get past 5 mph, one step with the button and one without it.
    c.MoveFor(2.0f, 0.0f, 1.0f, 0.0f);
    c.MoveFor(0.02f, 0.0f, 1.0f, -1.0f);
    c.MoveFor(0.02f, 0.0f, 1.0f, 0.0f);
    for (auto* w : c.wheels) {
        EXPECT_FLOAT_EQ(w->brakeTorque, 0.0f) << "the brake torque goes with the button, also at speed";
    }
}

TEST(CarController, TheHandbrakeLetsTheRearSlide)
{
    struct Case {
        float handbrake;
        float rearStiffness;
    };
    for (const Case k : { Case { 1.0f, 0.1f }, Case { 0.0f, 1.0f } }) {
        DrivingCar c;
        c.MoveFor(0.02f, 0.0f, 0.0f, 0.0f, k.handbrake);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            // Wheels 2 and 3 are the rear pair. With the handbrake pulled they expect 0.1 while
            // wheels 0 and 1 keep 1.0; without it all four expect 1.0.
            const float expected = i >= 2 ? k.rearStiffness : 1.0f;
            EXPECT_FLOAT_EQ(c.wheels[i]->sidewaysFriction.stiffness, expected) << "handbrake " << k.handbrake << ": sideways grip";
            EXPECT_FLOAT_EQ(c.wheels[i]->forwardFriction.stiffness, expected) << "handbrake " << k.handbrake << ": forward grip";
        }
    }
}

TEST(CarController, TheSpeedIsCappedInTheCarsOwnUnit)
{
    struct Case {
        SpeedType unit;
        float metresPerSecond;
    };
    // The caps in metres per second: 100 mph is about 44.7 and 100 km/h about 27.8.
    for (const Case k : { Case { SpeedType::MPH, 100.0f / 2.23693629f }, Case { SpeedType::KPH, 100.0f / 3.6f } }) {
        DrivingCar c;
        c.car->m_SpeedType = k.unit;
        c.d.StepSeconds(1.0f);
        // 60 m/s lies above both caps, so either unit has to cut it.
        c.body->SetVelocity(c.root->GetTransform().Forward() * 60.0f);
        // Move is called directly and no physics step follows, so the velocity read next is
        // exactly what the cap left.
        c.car->Move(0.0f, 0.0f, 0.0f, 0.0f);
        EXPECT_NEAR(glm::length(c.body->Velocity()), k.metresPerSecond, 1e-3f) << "the cap holds the car to 100 of its unit";
        // For the km/h car this expects about 62.1, since 27.8 m/s is 62.1 mph.
        EXPECT_NEAR(c.car->CurrentSpeed(), k.metresPerSecond * 2.23693629f, 1e-2f) << "the speed is always told in miles per hour";
    }
}

TEST(CarController, FrontWheelsRisingSplashOnceAndBuzz)
{
    // Mounted high, the wheels' followers sit below the splash height at rest
    // and rise above it as the landing squeezes the suspension.
    DrivingCar c({ 0.0f, 1.8f, 0.0f }, nullptr, false, 0.28f);
    int splashes = 0;
    for (int i = 0; i < 150; ++i) {
        c.MoveFor(0.02f, 0.0f, 0.0f, 0.0f);
        // Counts the steps during which a splash is under way, not the number of splashes, so it
        // may well exceed 1. That there was just one landing is shown by the buzz count.
        splashes += c.car->splashInProgress ? 1 : 0;
    }
    EXPECT_GT(splashes, 0) << "the landing lifts both front followers above 0.07";
    EXPECT_EQ(c.vibration->count, 1) << "one landing gives one buzz";
    EXPECT_FALSE(c.car->splashInProgress) << "at rest the followers are back below 0.07 and the splash re-arms";
}

}
