/*
 * Answers pose and closest-point questions for a collider and passes shape changes on to the
 * physics world it is registered in. ClosestPoint borrows the shape built for the simulation when
 * that is still current, or builds a temporary one, then runs Bullet's convex distance test
 * against it.
 */
#include "engine/physics/Collider.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/BulletGlue.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h> // closest points
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

namespace engine {

void Collider::SetTrigger(bool trigger)
{
    if (trigger != isTrigger_) {
        isTrigger_ = trigger;
        MarkShapeChanged();
    }
}

Rigidbody* Collider::AttachedRigidbody() const { return Rigidbody::NearestTo(Owner()); }

bool Collider::HasVolume() const { return entry_ && entry_->built.shape; }

void Collider::GetWorldPose(Vec3& position, Quat& rotation) const
{
    auto pose = detail::ComputeWorldPose(GetTransform());
    // The centre is scaled and rotated with the object: a centre at y 1 under scale 2 sits 2 units
    // along the object's own up axis.
    position = pose.position + pose.rotation * (pose.scale * LocalCenter());
    rotation = pose.rotation;
}

Vec3 Collider::ClosestPoint(Vec3 point) const
{
    if (!IsConvex()) {
        Log::Warning("[Collider] ClosestPoint needs a convex collider: " + Owner().Path() + " is not");
        return point;
    }
    // The step's own shape serves while the scale it was built for holds;
    // otherwise a shape is built for this question alone.
    const Vec3 scale = detail::ComputeWorldPose(GetTransform()).scale;
    // Declared outside the branch because `shape` is a bare pointer, and a temporary build must
    // outlive the distance test below.
    detail::ShapeBuild own;
    const btCollisionShape* shape = nullptr;
    if (entry_ && entry_->built.shape && !entry_->shapeDirty && entry_->builtScale == scale) {
        shape = entry_->built.shape.get();
    } else {
        own = BuildShape(scale);
        shape = own.shape.get();
    }
    // An empty build leaves `shape` null, and the cast to btConvexShape below is valid only for a
    // convex shape.
    if (!shape || !shape->isConvex()) {
        return point;
    }
    Vec3 position;
    Quat rotation;
    GetWorldPose(position, rotation);

    // A sphere of radius zero stands for the point. The scale is already in the shape, so the
    // transforms carry only position and rotation.
    btSphereShape probe(0.0f);
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver depth;
    btGjkPairDetector gjk(&probe, static_cast<const btConvexShape*>(shape), &simplex, &depth);
    btGjkPairDetector::ClosestPointInput input;
    input.m_transformA = btTransform(btQuaternion::getIdentity(), detail::ToBt(point));
    input.m_transformB = detail::ToBt(position, rotation);
    btPointCollector output;
    gjk.getClosestPoints(input, output, nullptr);
    // A distance of zero or less means the point touches the shape or lies inside it, so the point
    // is its own answer.
    if (!output.m_hasResult || output.m_distance <= 0.0f) {
        return point;
    }
    // Bullet reports the contact on the second shape, which is the collider because the probe was
    // passed first.
    return detail::FromBt(output.m_pointInWorld);
}

void Collider::MarkShapeChanged()
{
    if (registeredIn_) {
        registeredIn_->MarkShapeChanged(*this);
    }
}

}
