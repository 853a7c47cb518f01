#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/physics/PhysicsComponent.h"

namespace engine {

class Collider;
class PhysicsWorld;
class Rigidbody;

// The suspension's spring: force per metre of compression and per metre a second.
struct WheelSpring {
    float spring { 35000.0f };
    float damper { 4500.0f };
};

// How much of the wheel's load the tyre can turn into grip along one
// direction (1: as much as the load).
struct WheelFriction {
    float stiffness { 1.0f };
};

// The wheel's contact with the ground after the last physics step.
struct WheelHit {
    Vec3 point { 0.0f };
    Vec3 normal { 0.0f };
    Vec3 forwardDir { 0.0f };
    Vec3 sidewaysDir { 0.0f };
    // The suspension's push, in newtons (the wheel's load).
    float force { 0.0f };
    // Tyre surface speed over ground speed, less one (positive when the
    // wheel spins under drive, negative when it locks under brake); the
    // ground speed counts as at least 1 m/s so that rest gives no spikes.
    float forwardSlip { 0.0f };
    // Sideways speed over forward speed (same floor).
    float sidewaysSlip { 0.0f };
    Ref<Collider> collider;
};

// A raycast wheel of our own on the Rigidbody among its parents. The
// object's position is the top of the suspension; the wheel hangs below it
// along the object's down axis, at most `suspensionDistance` further, and
// turns `steerAngle` degrees about the object's up axis (positive to the
// right). Each physics step, before Bullet moves the body:
//
//   Pass 1: cast a ray down the suspension, past the travel by the radius,
//           against every collider but the body's own and the triggers.
//   Pass 2: push the body up at the contact with spring × compression +
//           damper × compression speed (never pulling), and grip the ground
//           with at most load × stiffness along the tyre and across it:
//           across, the tyre cancels the sideways speed; along, it passes the
//           motor torque and the brake torque (which stops, never reverses).
//
// The wheel rolls with the ground while the tyre grips, and spins up (or
// locks) on what the grip could not pass.
class WheelCollider : public PhysicsComponent<WheelCollider> {
public:
    // Tunables.
    float radius { 0.35f };
    float suspensionDistance { 0.3f };
    float mass { 20.0f };
    WheelSpring suspensionSpring;
    WheelFriction forwardFriction;
    WheelFriction sidewaysFriction;

    // Commands, kept until changed.
    float motorTorque { 0.0f };
    float brakeTorque { 0.0f };
    float steerAngle { 0.0f };

    Rigidbody* AttachedRigidbody() const;
    bool IsGrounded() const { return grounded_; }
    // False, and `hit` left as it is, when the wheel is in the air.
    bool GetGroundHit(WheelHit& hit) const;
    // The wheel's centre and its turn (steering, then rolling) in world space.
    void GetWorldPose(Vec3& position, Quat& rotation) const;
    // How far the wheel hangs below the top of the suspension, 0..suspensionDistance.
    float SuspensionExtension() const { return extension_; }
    float Rpm() const;

protected:
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    bool grounded_ { false };
    WheelHit hit_;
    float extension_ { 0.0f };
    bool extensionKnown_ { false };
    // Radians a second, and the rolling turn in degrees.
    float angularVelocity_ { 0.0f };
    float spinDegrees_ { 0.0f };
};

}
