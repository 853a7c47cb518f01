#pragma once

// Bullet's side of the physics layer: conversions and the per-collider and
// per-body records the physics world keeps. Only engine/physics sources
// include this header, so Bullet stays out of every public header.
#include "engine/core/Math.h"

#include <btBulletDynamicsCommon.h> // rigid bodies, shapes, the dynamics world

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class Collider;
class Rigidbody;
class Transform;

namespace detail {

// NOTE: Bullet has no handedness of its own: its vectors and quaternions are
// the same algebra as ours, so both convert component by component and the
// left-handed axes (+x right, +y up, +z forward) mean the same on both sides.
inline btVector3 ToBt(Vec3 v) { return { v.x, v.y, v.z }; }
inline Vec3 FromBt(const btVector3& v) { return { v.x(), v.y(), v.z() }; }
inline btQuaternion ToBt(Quat q) { return { q.x, q.y, q.z, q.w }; }
inline Quat FromBt(const btQuaternion& q) { return { q.w(), q.x(), q.y(), q.z() }; }
inline btTransform ToBt(Vec3 p, Quat q) { return btTransform(ToBt(q), ToBt(p)); }

// A world pose and the lossy scale of a transform, from one walk up its parents.
struct WorldPose {
    Vec3 position { 0.0f };
    Quat rotation { 1.0f, 0.0f, 0.0f, 0.0f };
    Vec3 scale { 1.0f };
};
// The same parent walk as Transform's own, done once for all three.
WorldPose ComputeWorldPose(const Transform& t);
inline bool SamePose(const WorldPose& a, const WorldPose& b)
{
    return a.position == b.position && a.rotation == b.rotation && a.scale == b.scale;
}

// A built shape with the triangle data it reads (mesh shapes only).
struct ShapeBuild {
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleMesh> triangles;
};

struct BodyEntry;

// What a collision object's user index says its user pointer is.
enum ObjectKind : int { ColliderObject = 1, BodyObject = 2 };

struct ColliderEntry {
    Collider* collider { nullptr };
    uint64_t id { 0 };
    ShapeBuild built;
    bool shapeDirty { true };
    Vec3 builtScale { 0.0f };
    // The transform's chain version when the scale was last compared (0: never).
    uint64_t scaleStamp { 0 };
    // Its own collision object, used unless it is part of a body's compound.
    std::unique_ptr<btCollisionObject> object;
    bool inWorld { false };
    // The rigid body it belongs to (the nearest one among its parents), and
    // whether it is one of that body's compound children.
    BodyEntry* attachedBody { nullptr };
    bool member { false };
    int childIndex { -1 };
    // The pose last given to Bullet, to move the object only when its transform moved.
    WorldPose synced;
    bool poseKnown { false };
    // The transform's chain version at the last sync: a collider that did not
    // move (a ground tile) costs no pose computation.
    uint64_t poseStamp { 0 };
};

struct BodyEntry {
    Rigidbody* rigidbody { nullptr };
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool inWorld { false };
    std::vector<ColliderEntry*> members;
    bool dirty { true };
    // The pose last written to (or read from) the object's transform.
    WorldPose synced;
    bool poseKnown { false };
    int groundedWheels { 0 };
};

}

}
