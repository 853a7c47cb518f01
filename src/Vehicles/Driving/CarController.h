#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <array>
#include <limits>

namespace engine {
class Rigidbody;
class WheelCollider;
}

enum class CarDriveType { FrontWheelDrive = 0, RearWheelDrive = 1, FourWheelDrive = 2 };
enum class SpeedType { MPH = 0, KPH = 1 };

// The physics car of the driving demo: four engine wheels on the car's
// rigid body. `Move` is one physics step of driving: it steers the front
// wheels, passes the engine torque to the driven wheels (or the brake, or
// reverse once the car is slow), caps the speed, lets the rear slide under
// the handbrake, works out the gear and the revs for the engine sound, and
// splashes when both front wheels rise. Wheel 0 and 1 are the steered front
// wheels, 2 and 3 the rear ones.
class CarController : public engine::Component {
public:
    static constexpr int NoOfGears = 5;
    static constexpr float MphPerMetrePerSecond = 2.23693629f;
    static constexpr float KphPerMetrePerSecond = 3.6f;
    // The height of a front wheel's follower, in its parent's space, above which it counts as risen.
    static constexpr float SplashHeight = 0.07f;

    void Move(float steering, float accel, float footbrake, float handbrake);

    // Always in miles per hour, whatever m_SpeedType says; 0 without a rigid body.
    float CurrentSpeed() const;
    float MaxSpeed() const { return m_Topspeed; }
    float CurrentSteerAngle() const { return m_SteerAngle; }
    int CurrentGear() const { return m_GearNum; }
    engine::Vec3 Trajectory() const { return m_Pos - m_Prevpos; }
    float Revs() const { return revs; }
    float AccelInput() const { return accelInput; }
    float BrakeInput() const { return brakeInput; }
    float CurrentTorque() const { return m_CurrentTorque; }
    engine::Rigidbody* Body() const;

    // Drive.
    CarDriveType m_CarDriveType { CarDriveType::FourWheelDrive };
    std::array<engine::Ref<engine::WheelCollider>, 4> m_WheelColliders;
    std::array<engine::Ref<engine::SceneObject>, 4> m_WheelMeshes;
    // Follow the colliders' poses; the splash reads the front two.
    std::array<engine::Ref<engine::SceneObject>, 4> m_WheelPhysics;
    engine::Vec3 m_CentreOfMassOffset { 0.0f };
    float m_MaximumSteerAngle { 25.0f };
    float m_SteerHelper { 0.6f };
    float m_TractionControl { 0.5f };
    float m_FullTorqueOverAllWheels { 2000.0f };
    float m_ReverseTorque { 500.0f };
    float m_MaxHandbrakeTorque { 0.0f };
    float m_Downforce { 100.0f };
    SpeedType m_SpeedType { SpeedType::MPH };
    float m_Topspeed { 200.0f };
    float m_RevRangeBoundary { 1.0f };
    float m_SlipLimit { 0.3f };
    float m_BrakeTorque { 20000.0f };

    // Splash: shown, and the device buzzes once, each time both front wheels rise.
    engine::Ref<engine::SceneObject> splashEffect;
    bool splashInProgress { false };

protected:
    void Start() override;

private:
    void ApplyDrive(float accel, float footbrake);
    void CapSpeed();
    void SteerHelper();
    void CalculateRevs();
    void GearChanging();
    void AddDownForce();
    void TractionControl();
    void CheckSplash();
    bool Driven(int wheel) const;

    std::array<engine::Quat, 4> m_WheelMeshLocalRotations {};
    engine::Vec3 m_Prevpos { 0.0f };
    engine::Vec3 m_Pos { 0.0f };
    float m_SteerAngle { 0.0f };
    int m_GearNum { 0 };
    float m_GearFactor { 0.0f };
    float m_OldRotation { 0.0f };
    float m_CurrentTorque { 0.0f };
    float revs { 0.0f };
    float accelInput { 0.0f };
    float brakeInput { 0.0f };
};
