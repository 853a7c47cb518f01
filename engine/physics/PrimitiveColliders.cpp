/*
 * Turns box, sphere and capsule dimensions into Bullet shapes. A setter stores its value and marks
 * the shape changed, and BuildShape later applies the object's scale to whatever is stored by
 * then. Dimensions too small to collide give an empty ShapeBuild and a warning instead of a
 * degenerate shape.
 */
#include "engine/physics/PrimitiveColliders.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BulletGlue.h"

#include <algorithm>
#include <cstdio>

namespace engine {

namespace {

// Below this a dimension makes no volume Bullet can collide with.
constexpr float MinimumDimension = 1e-6f;

float LargestAxis(Vec3 v)
{
    // Mirrored axes count by magnitude: (-3, 1, 2) gives 3.
    v = glm::abs(v);
    return std::max({ v.x, v.y, v.z });
}

detail::ShapeBuild NoVolume(const char* kind, const SceneObject& owner, const char* what)
{
    Log::Warning(std::string("[") + kind + "] " + owner.Path() + " has no volume (" + what + "): it takes no part in physics");
    return {};
}

}

void CenteredCollider::SetCenter(Vec3 center)
{
    center_ = center;
    MarkShapeChanged();
}

void BoxCollider::SetSize(Vec3 size)
{
    size_ = size;
    MarkShapeChanged();
}

detail::ShapeBuild BoxCollider::BuildShape(Vec3 scale) const
{
    // Bullet takes half extents, which must be positive: size 2 at scale -3 gives 3.
    const Vec3 half = glm::abs(size_ * scale) * 0.5f;
    // One flat axis is enough to reject the box.
    if (std::min({ half.x, half.y, half.z }) < MinimumDimension) {
        char size[96];
        std::snprintf(size, sizeof size, "size %g %g %g", size_.x * scale.x, size_.y * scale.y, size_.z * scale.z);
        return NoVolume("BoxCollider", Owner(), size);
    }
    return { std::make_unique<btBoxShape>(detail::ToBt(half)), nullptr };
}

// Clamping in the box's own space is exact; Bullet's box rounds its corners
// by its collision margin.
Vec3 BoxCollider::ClosestPoint(Vec3 point) const
{
    Vec3 position;
    Quat rotation;
    GetWorldPose(position, rotation);
    const Vec3 half = glm::abs(size_ * detail::ComputeWorldPose(GetTransform()).scale) * 0.5f;
    // With half (1, 1, 1), local (3, 0.5, -2) clamps to (1, 0.5, -1); a point inside stays where
    // it is.
    const Vec3 local = glm::clamp(glm::inverse(rotation) * (point - position), -half, half);
    return position + rotation * local;
}

void SphereCollider::SetRadius(float radius)
{
    radius_ = radius;
    MarkShapeChanged();
}

detail::ShapeBuild SphereCollider::BuildShape(Vec3 scale) const
{
    const float r = std::abs(radius_) * LargestAxis(scale);
    if (r < MinimumDimension) {
        return NoVolume("SphereCollider", Owner(), "radius 0");
    }
    return { std::make_unique<btSphereShape>(r), nullptr };
}

void CapsuleCollider::SetRadius(float radius)
{
    radius_ = radius;
    MarkShapeChanged();
}

void CapsuleCollider::SetHeight(float height)
{
    height_ = height;
    MarkShapeChanged();
}

void CapsuleCollider::SetDirection(int axis)
{
    // BuildShape indexes the scale with this, so it must stay within 0..2.
    direction_ = std::clamp(axis, 0, 2);
    MarkShapeChanged();
}

// Length scales along the capsule's axis, radius by the larger of the other two. With direction 1,
// radius 0.5, height 2 and scale (2, 3, 1), r is 1 and the straight part 2 * 3 - 2 = 4. A height
// shorter than both caps leaves 0, a sphere.
detail::ShapeBuild CapsuleCollider::BuildShape(Vec3 scale) const
{
    const Vec3 s = glm::abs(scale);
    const int a = direction_;
    const float across = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
    const float r = std::abs(radius_) * across;
    if (r < MinimumDimension) {
        return NoVolume("CapsuleCollider", Owner(), "radius 0");
    }
    // Bullet's height is the straight part between the caps.
    const float straight = std::max(std::abs(height_) * s[a] - 2.0f * r, 0.0f);
    std::unique_ptr<btCollisionShape> shape;
    if (a == 0) {
        shape = std::make_unique<btCapsuleShapeX>(r, straight);
    } else if (a == 1) {
        shape = std::make_unique<btCapsuleShape>(r, straight);
    } else {
        shape = std::make_unique<btCapsuleShapeZ>(r, straight);
    }
    return { std::move(shape), nullptr };
}

}
