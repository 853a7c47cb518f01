/*
 * Answers questions about the wheel from the state its physics steps leave behind, placed on the
 * object's current transform.
 */
#include "engine/physics/WheelCollider.h"

#include "engine/core/World.h"
#include "engine/physics/BulletGlue.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

Rigidbody* WheelCollider::AttachedRigidbody() const { return Rigidbody::NearestTo(Owner()); }

bool WheelCollider::GetGroundHit(WheelHit& hit) const
{
    if (!grounded_) {
        return false;
    }
    hit = hit_;
    return true;
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const
{
    auto pose = detail::ComputeWorldPose(GetTransform());
    // Until an extension is known, the wheel hangs at full travel.
    const float hang = extensionKnown_ ? extension_ : suspensionDistance;
    position = pose.position - pose.rotation * Math::Up * hang;
    // Applied right to left: roll about the axle, steer, then the object's rotation.
    rotation = pose.rotation * Math::AngleAxis(steerAngle, Math::Up) * Math::AngleAxis(spinDegrees_, Math::Right);
}

float WheelCollider::Rpm() const { return angularVelocity_ * 60.0f / (2.0f * 3.14159265f); }

void WheelCollider::OnDisable()
{
    PhysicsComponent::OnDisable();
    // Keeps GetGroundHit from handing out the old contact.
    grounded_ = false;
}

}
