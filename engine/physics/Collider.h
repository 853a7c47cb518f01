#pragma once

#include "engine/core/Math.h"
#include "engine/physics/PhysicsComponent.h"

#include <cstdint>

namespace engine {

class PhysicsWorld;
class Rigidbody;

namespace detail {
struct ColliderEntry;
struct ShapeBuild;
}

// A collision volume on its object's layer, synced from the object's
// transform at every physics step. Bullet does the collision work; the
// physics world (PhysicsWorld) keeps the Bullet side.
//
// A collider under a Rigidbody (on its object or a parent) moves with that
// body: convex, non-trigger ones become parts of the body's shape, the
// others follow the transform and never collide with their own body. A
// trigger reports entries and exits to the TriggerListener components of
// both objects instead of colliding.
//
// A collider whose size makes no volume (a zero-size box, a mesh without a
// triangle) logs one line and takes no part until it is given a good size.
class Collider : public PhysicsComponent<Collider> {
public:
    bool IsTrigger() const { return isTrigger_; }
    void SetTrigger(bool trigger);

    // The nearest Rigidbody on this object or its parents, enabled ones only.
    Rigidbody* AttachedRigidbody() const;
    // Whether the collider has a usable volume now (after its last build).
    bool HasVolume() const;

    // The point of this collider closest to `point`, in world space: `point`
    // itself when it lies inside. A non-convex mesh has no inside; it logs
    // and gives `point`.
    virtual Vec3 ClosestPoint(Vec3 point) const;

    // The collider's world pose: its object's, moved by its local centre.
    void GetWorldPose(Vec3& position, Quat& rotation) const;

protected:
    // Called by a variant when one of its dimensions changes.
    void MarkShapeChanged();
    // The variant's Bullet shape at the object's lossy scale; an empty build
    // (after a log line) when the dimensions make no volume.
    virtual detail::ShapeBuild BuildShape(Vec3 scale) const = 0;
    // The shape's offset in the object's space, before the object's scale.
    virtual Vec3 LocalCenter() const { return Vec3 { 0.0f }; }
    // Convex colliders can be parts of a rigid body and answer ClosestPoint.
    virtual bool IsConvex() const { return true; }

private:
    friend class PhysicsWorld;

    bool isTrigger_ { false };
    detail::ColliderEntry* entry_ { nullptr };
};

}
