#pragma once

#include "engine/core/Math.h"
#include "engine/physics/PhysicsComponent.h"

namespace engine {

class PhysicsWorld;

namespace detail {
struct BodyEntry;
}

// A body that Bullet moves: the convex colliders on its object and its
// children make its shape, and after each physics step its pose is written
// to the object's transform. Moving the transform from code teleports the
// body. A kinematic body follows its transform instead and only pushes.
//
// The centre of mass is the object's origin unless set; forces added
// between steps act during the next step.
class Rigidbody : public PhysicsComponent<Rigidbody> {
public:
    // The nearest enabled body on `object` or its parents: the one its colliders and wheels belong to.
    static Rigidbody* NearestTo(const SceneObject& object);

    float Mass() const { return mass_; }
    void SetMass(float mass);
    bool UseGravity() const { return useGravity_; }
    void SetUseGravity(bool use);
    bool IsKinematic() const { return isKinematic_; }
    void SetKinematic(bool kinematic);
    // In the object's local space.
    Vec3 CenterOfMass() const { return centerOfMass_; }
    void SetCenterOfMass(Vec3 local);
    Vec3 WorldCenterOfMass() const;

    Vec3 Velocity() const;
    void SetVelocity(Vec3 velocity);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(Vec3 radiansPerSecond);
    // Velocity of a world point moving with the body.
    Vec3 GetPointVelocity(Vec3 worldPoint) const;

    void AddForce(Vec3 force);
    void AddForceAtPosition(Vec3 force, Vec3 worldPoint);
    void AddTorque(Vec3 torque);

    bool IsSleeping() const;

private:
    friend class PhysicsWorld;
    void MarkChanged();

    float mass_ { 1.0f };
    bool useGravity_ { true };
    bool isKinematic_ { false };
    Vec3 centerOfMass_ { 0.0f };
    // Kept until the body exists, then handed to it.
    Vec3 velocity_ { 0.0f };
    Vec3 angularVelocity_ { 0.0f };
    Vec3 force_ { 0.0f };
    Vec3 torque_ { 0.0f };
    detail::BodyEntry* entry_ { nullptr };
};

}
