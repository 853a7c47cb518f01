/*
 * Holds a body's settings, and reads its motion from Bullet while a native body exists or from
 * stored values otherwise. Setting changes are reported to the physics world, velocities go
 * straight to the native body, and forces only add up here until a step uses them.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/World.h"
#include "engine/physics/BulletGlue.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
btRigidBody* BodyOf(detail::BodyEntry* entry) { return entry ? entry->body.get() : nullptr; }
}

Rigidbody* Rigidbody::NearestTo(const SceneObject& object)
{
    // The search starts at the object itself; a disabled body is passed over, so one further up
    // can take its place.
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        for (auto* body : o->GetComponents<Rigidbody>()) {
            if (body->IsActiveAndEnabled()) {
                return body;
            }
        }
    }
    return nullptr;
}

void Rigidbody::SetMass(float mass)
{
    // Bullet treats mass 0 as immovable, so zero, negative and NaN masses become 0.001.
    mass_ = mass > 0.0f ? mass : 1e-3f;
    MarkChanged();
}

void Rigidbody::SetUseGravity(bool use)
{
    useGravity_ = use;
    MarkChanged();
}

void Rigidbody::SetKinematic(bool kinematic)
{
    isKinematic_ = kinematic;
    MarkChanged();
}

void Rigidbody::SetCenterOfMass(Vec3 local)
{
    centerOfMass_ = local;
    MarkChanged();
}

Vec3 Rigidbody::WorldCenterOfMass() const
{
    auto pose = detail::ComputeWorldPose(GetTransform());
    return pose.position + pose.rotation * (pose.scale * centerOfMass_);
}

Vec3 Rigidbody::Velocity() const
{
    auto* body = BodyOf(entry_);
    return body ? detail::FromBt(body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(Vec3 velocity)
{
    velocity_ = velocity;
    if (auto* body = BodyOf(entry_)) {
        body->setLinearVelocity(detail::ToBt(velocity));
        // Bullet does not move a sleeping body, so it is woken for the new velocity to show.
        body->activate(true);
    }
}

Vec3 Rigidbody::AngularVelocity() const
{
    auto* body = BodyOf(entry_);
    return body ? detail::FromBt(body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(Vec3 radiansPerSecond)
{
    angularVelocity_ = radiansPerSecond;
    if (auto* body = BodyOf(entry_)) {
        body->setAngularVelocity(detail::ToBt(radiansPerSecond));
        body->activate(true);
    }
}

Vec3 Rigidbody::GetPointVelocity(Vec3 worldPoint) const
{
    // Both velocities are about the centre of mass, so the arm starts there, not at the object's
    // origin.
    return Velocity() + glm::cross(AngularVelocity(), worldPoint - WorldCenterOfMass());
}

void Rigidbody::AddForce(Vec3 force) { force_ += force; }

void Rigidbody::AddForceAtPosition(Vec3 force, Vec3 worldPoint)
{
    force_ += force;
    // A force (0, 10, 0) applied 2 along x from the centre of mass adds torque (0, 0, 20); one
    // through the centre adds none.
    torque_ += glm::cross(worldPoint - WorldCenterOfMass(), force);
}

void Rigidbody::AddTorque(Vec3 torque) { torque_ += torque; }

bool Rigidbody::IsSleeping() const
{
    auto* body = BodyOf(entry_);
    return body && body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::MarkChanged()
{
    if (registeredIn_) {
        registeredIn_->MarkBodyChanged(*this);
    }
}

}
