/*
 * Turns steering, throttle, brake and handbrake input into wheel torques, steer angles and body
 * velocity, one call of Move per step. Start sets the centre of mass and the first torque; Move
 * then copies the wheel poses to the visible parts, clamps the input and runs the helpers in a
 * fixed order. The helpers pass data through members: TractionControl leaves the torque that
 * ApplyDrive spends in the next call, and GearChanging the gear that CalculateRevs reads next
 * time. A missing wheel or body makes the part that needs it do nothing.
 */
#include "Vehicles/Driving/CarController.h"

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"
#include "engine/platform/Vibration.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Where v lies between a and b, clamped to 0..1; 0 when the bounds meet.
float UnclampedRange(float a, float b, float v)
{
    return a == b ? 0.0f : std::clamp((v - a) / (b - a), 0.0f, 1.0f);
}

// Rises fast and then flattens: 0 gives 0, 0.5 gives 0.75 and 1 gives 1.
float CurveFactor(float factor) { return 1.0f - (1.0f - factor) * (1.0f - factor); }

}

engine::Rigidbody* CarController::Body() const { return GetComponent<engine::Rigidbody>(); }

// Miles per hour whatever m_SpeedType says, which is the unit of the threshold in ApplyDrive. It
// is a length, so a reversing car reads positive too.
float CarController::CurrentSpeed() const
{
    auto* body = Body();
    return body ? glm::length(body->Velocity()) * MphPerMetrePerSecond : 0.0f;
}

void CarController::Start()
{
    // The splash's buzz needs the platform's motor; a world without one gets the desktop's.
    if (!GetWorld().GetService<engine::Vibration>()) {
        GetWorld().SetService<engine::Vibration>(std::make_shared<engine::DesktopVibration>());
    }
    for (std::size_t i = 0; i < m_WheelMeshes.size(); ++i) {
        if (auto* mesh = m_WheelMeshes[i].Get()) {
            m_WheelMeshLocalRotations[i] = mesh->GetTransform().LocalRotation();
        }
    }
    if (auto* wheel = m_WheelColliders[0].Get()) {
        if (auto* body = wheel->AttachedRigidbody()) {
            body->SetCenterOfMass(m_CentreOfMassOffset);
        }
    }
    m_MaxHandbrakeTorque = std::numeric_limits<float>::max();
    // With m_TractionControl at 1 the car starts with no torque and TractionControl builds it up;
    // at 0 it has full torque from the first step.
    m_CurrentTorque = m_FullTorqueOverAllWheels - m_TractionControl * m_FullTorqueOverAllWheels;
    m_Pos = m_Prevpos = GetTransform().Position();
}

// Wheels 0 and 1 are the front axle, 2 and 3 the rear. Move steers by the same order and loosens
// the rear by it, so the wheel arrays must keep it.
bool CarController::Driven(int wheel) const
{
    switch (m_CarDriveType) {
    case CarDriveType::FrontWheelDrive:
        return wheel < 2;
    case CarDriveType::RearWheelDrive:
        return wheel >= 2;
    case CarDriveType::FourWheelDrive:
        break;
    }
    return true;
}

void CarController::Move(float steering, float accel, float footbrake, float handbrake)
{
    m_Prevpos = m_Pos;
    m_Pos = GetTransform().Position();

    for (std::size_t i = 0; i < 4; ++i) {
        auto* wheel = m_WheelColliders[i].Get();
        if (!wheel) {
            continue;
        }
        engine::Vec3 position;
        engine::Quat rotation;
        wheel->GetWorldPose(position, rotation);
        if (auto* follower = m_WheelPhysics[i].Get()) {
            follower->GetTransform().SetPositionAndRotation(position, rotation);
        }
        // The mesh takes the rotation only; its position is not written here.
        if (auto* mesh = m_WheelMeshes[i].Get()) {
            mesh->GetTransform().SetRotation(rotation);
        }
    }

    steering = std::clamp(steering, -1.0f, 1.0f);
    accelInput = accel = std::clamp(accel, 0.0f, 1.0f);
    // The brake comes in as -1..0 and is kept as 0..1: -0.4 becomes 0.4, and a positive value
    // counts as no brake.
    brakeInput = footbrake = -1.0f * std::clamp(footbrake, -1.0f, 0.0f);
    handbrake = std::clamp(handbrake, 0.0f, 1.0f);

    m_SteerAngle = steering * m_MaximumSteerAngle;
    for (int i = 0; i < 2; ++i) {
        if (auto* wheel = m_WheelColliders[static_cast<std::size_t>(i)].Get()) {
            wheel->steerAngle = m_SteerAngle;
        }
    }

    SteerHelper();
    ApplyDrive(accel, footbrake);
    CapSpeed();

    // The rear lets go and slides; the handbrake adds no brake torque.
    const float rearGrip = handbrake > 0.0f ? 0.1f : 1.0f;
    for (std::size_t i = 2; i < 4; ++i) {
        if (auto* wheel = m_WheelColliders[i].Get()) {
            wheel->sidewaysFriction.stiffness = rearGrip;
            wheel->forwardFriction.stiffness = rearGrip;
        }
    }

    CalculateRevs();
    GearChanging();
    AddDownForce();
    TractionControl();
    CheckSplash();
}

// Turns the velocity along with part of the body's yaw, so that the car follows its nose instead
// of drifting. From 30 to 32 degrees with m_SteerHelper at 0.5, the velocity turns by 1 degree.
// One wheel off the ground ends it before m_OldRotation is updated, so the first step after a
// landing compares with the yaw from before the jump.
void CarController::SteerHelper()
{
    for (const auto& ref : m_WheelColliders) {
        engine::WheelHit hit;
        auto* wheel = ref.Get();
        if (!wheel || !wheel->GetGroundHit(hit) || hit.normal == engine::Vec3 { 0.0f }) {
            return;
        }
    }
    // A turn of more than 10 degrees in one step is a wrap of the angle or a jolt, not steering.
    const float yaw = GetTransform().EulerAngles().y;
    if (std::fabs(m_OldRotation - yaw) < 10.0f) {
        if (auto* body = Body()) {
            const float turn = (yaw - m_OldRotation) * m_SteerHelper;
            body->SetVelocity(engine::Math::AngleAxis(turn, engine::Math::Up) * body->Velocity());
        }
    }
    m_OldRotation = yaw;
}

void CarController::ApplyDrive(float accel, float footbrake)
{
    // The torque is split over the driven wheels: 2000 at half throttle gives 250 a wheel with
    // four driven, 500 with two.
    const float share = m_CarDriveType == CarDriveType::FourWheelDrive ? 4.0f : 2.0f;
    const float thrust = accel * (m_CurrentTorque / share);
    auto* body = Body();
    const engine::Vec3 velocity = body ? body->Velocity() : engine::Vec3 { 0.0f };
    const engine::Vec3 forward = GetTransform().Forward();
    // A standing car has no direction of travel to measure an angle from.
    const bool zero = glm::length(velocity) < engine::Math::Epsilon;
    const float heading = zero ? 0.0f : engine::Math::Angle(forward, velocity);
    const bool goingForward = CurrentSpeed() > 5.0f && heading < 50.0f;
    for (int i = 0; i < 4; ++i) {
        auto* wheel = m_WheelColliders[static_cast<std::size_t>(i)].Get();
        if (!wheel) {
            continue;
        }
        // NOTE: every wheel's torques are written each step, so reverse torque and
        // braking stop as soon as their button is released.
        wheel->motorTorque = Driven(i) ? thrust : 0.0f;
        wheel->brakeTorque = 0.0f;
        if (goingForward) {
            wheel->brakeTorque = m_BrakeTorque * footbrake;
        } else if (footbrake > 0.0f) {
            // Slow or rolling back: the brake button drives backwards.
            wheel->motorTorque = -m_ReverseTorque * footbrake;
        }
    }
}

void CarController::CapSpeed()
{
    auto* body = Body();
    if (!body) {
        return;
    }
    const float factor = m_SpeedType == SpeedType::MPH ? MphPerMetrePerSecond : KphPerMetrePerSecond;
    const engine::Vec3 velocity = body->Velocity();
    const float speed = glm::length(velocity);
    if (speed * factor > m_Topspeed) {
        // Scales the length only, so the direction of travel is kept.
        body->SetVelocity(velocity / speed * (m_Topspeed / factor));
    }
}

// Eases m_GearFactor towards the place of the speed within the current gear's band, then maps it
// to that gear's rev range. With five gears, gear 1 covers 0.2 to 0.4 of top speed, so 0.3 aims at
// 0.5. With m_RevRangeBoundary at 1 that gear's range is 0.36 to 1, and a factor of 0.5 gives revs
// of 0.68.
void CarController::CalculateRevs()
{
    const float f = 1.0f / static_cast<float>(NoOfGears);
    const float s = std::fabs(CurrentSpeed() / MaxSpeed());
    const float target = UnclampedRange(f * static_cast<float>(m_GearNum), f * static_cast<float>(m_GearNum + 1), s);
    const float dt = GetWorld().GetTime().fixedDeltaTime();
    m_GearFactor = engine::Math::Lerp(m_GearFactor, target, dt * 5.0f);
    const float g = static_cast<float>(m_GearNum) / static_cast<float>(NoOfGears);
    const float revsRangeMin = m_RevRangeBoundary * CurveFactor(g);
    const float revsRangeMax = g + m_RevRangeBoundary * (1.0f - g);
    revs = revsRangeMin + (revsRangeMax - revsRangeMin) * m_GearFactor;
}

// Moves by one gear at most per call, counting from 0. With five gears, gear 1 drops below 0.2 of
// top speed and rises above 0.4.
void CarController::GearChanging()
{
    const float s = std::fabs(CurrentSpeed() / MaxSpeed());
    const float up = static_cast<float>(m_GearNum + 1) / static_cast<float>(NoOfGears);
    const float down = static_cast<float>(m_GearNum) / static_cast<float>(NoOfGears);
    if (m_GearNum > 0 && s < down) {
        --m_GearNum;
    }
    if (s > up && m_GearNum < NoOfGears - 1) {
        ++m_GearNum;
    }
}

void CarController::AddDownForce()
{
    auto* wheel = m_WheelColliders[0].Get();
    auto* body = wheel ? wheel->AttachedRigidbody() : nullptr;
    if (body) {
        // Pushes along the car's own down axis, in proportion to speed.
        body->AddForce(-GetTransform().Up() * m_Downforce * glm::length(body->Velocity()));
    }
}

void CarController::TractionControl()
{
    for (int i = 0; i < 4; ++i) {
        auto* wheel = m_WheelColliders[static_cast<std::size_t>(i)].Get();
        engine::WheelHit hit;
        if (!wheel || !Driven(i) || !wheel->GetGroundHit(hit)) {
            continue;
        }
        // Runs once for each driven wheel on the ground, so with four of them gripping the torque
        // climbs by 40 times m_TractionControl a step, up to the full torque. Once below zero it
        // climbs again even while the wheel slips.
        if (hit.forwardSlip >= m_SlipLimit && m_CurrentTorque >= 0.0f) {
            m_CurrentTorque -= 10.0f * m_TractionControl;
        } else {
            m_CurrentTorque = std::min(m_CurrentTorque + 10.0f * m_TractionControl, m_FullTorqueOverAllWheels);
        }
    }
}

// Fires once per rise: the flag holds until either front wheel is back at or below SplashHeight.
// It reads the local heights of the followers, which Move has placed earlier in the same call.
void CarController::CheckSplash()
{
    auto* left = m_WheelPhysics[0].Get();
    auto* right = m_WheelPhysics[1].Get();
    if (!left || !right) {
        return;
    }
    const bool risen = left->GetTransform().LocalPosition().y > SplashHeight && right->GetTransform().LocalPosition().y > SplashHeight;
    if (!risen) {
        splashInProgress = false;
        return;
    }
    if (splashInProgress) {
        return;
    }
    engine::Log::Info("[CarController] SPLASH");
    splashInProgress = true;
    if (auto* effect = splashEffect.Get()) {
        // Switching off first restarts an effect still active from the last splash.
        effect->SetActive(false);
        effect->SetActive(true);
    }
    if (auto* vibration = GetWorld().GetService<engine::Vibration>()) {
        vibration->Vibrate();
    }
}
