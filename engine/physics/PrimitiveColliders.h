#pragma once

#include "engine/physics/Collider.h"

namespace engine {

// The primitives share an offset of their shape from the object's origin.
class CenteredCollider : public Collider {
public:
    Vec3 Center() const { return center_; }
    void SetCenter(Vec3 center);

protected:
    Vec3 LocalCenter() const override { return center_; }

private:
    Vec3 center_ { 0.0f };
};

// A box of `size` around `center`, both in the object's space.
class BoxCollider : public CenteredCollider {
public:
    Vec3 Size() const { return size_; }
    void SetSize(Vec3 size);

    Vec3 ClosestPoint(Vec3 point) const override;

protected:
    detail::ShapeBuild BuildShape(Vec3 scale) const override;

private:
    Vec3 size_ { 1.0f };
};

// A sphere of `radius` around `center`; the radius grows with the largest
// axis of the object's scale.
class SphereCollider : public CenteredCollider {
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);

protected:
    detail::ShapeBuild BuildShape(Vec3 scale) const override;

private:
    float radius_ { 0.5f };
};

// A capsule along one of the object's axes (0 = x, 1 = y, 2 = z): `height`
// is its whole length, caps included, and never less than twice the radius.
class CapsuleCollider : public CenteredCollider {
public:
    float Radius() const { return radius_; }
    void SetRadius(float radius);
    float Height() const { return height_; }
    void SetHeight(float height);
    int Direction() const { return direction_; }
    void SetDirection(int axis);

protected:
    detail::ShapeBuild BuildShape(Vec3 scale) const override;

private:
    float radius_ { 0.5f };
    float height_ { 2.0f };
    int direction_ { 1 };
};

}
