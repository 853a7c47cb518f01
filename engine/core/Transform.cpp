/*
 * Derives world poses by walking up the parents on each call; no result is kept. World-space
 * setters turn their argument into the parent's space, store it as the local pose and take a new
 * stamp through MarkChanged. A change stamps only this transform, not its children, so
 * ChainVersion looks up the parents to notice a move above.
 */
#include "engine/core/Transform.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

Transform* Transform::Parent() const
{
    auto* p = owner_.Parent();
    return p ? &p->GetTransform() : nullptr;
}

Mat4 Transform::LocalToWorldMatrix() const
{
    // Each parent's matrix goes on the left, so a point passes through the local pose first and
    // the root's last.
    Mat4 m = LocalMatrix();
    for (auto* p = Parent(); p; p = p->Parent()) {
        m = p->LocalMatrix() * m;
    }
    return m;
}

Mat4 Transform::WorldToLocalMatrix() const { return glm::inverse(LocalToWorldMatrix()); }

Vec3 Transform::Position() const
{
    auto* p = Parent();
    return p ? Vec3(p->LocalToWorldMatrix() * Vec4(localPosition_, 1.0f)) : localPosition_;
}

void Transform::SetPosition(Vec3 position)
{
    auto* p = Parent();
    localPosition_ = p ? Vec3(p->WorldToLocalMatrix() * Vec4(position, 1.0f)) : position;
    MarkChanged();
}

Quat Transform::Rotation() const
{
    Quat q = localRotation_;
    for (auto* p = Parent(); p; p = p->Parent()) {
        q = p->localRotation_ * q;
    }
    return q;
}

void Transform::SetRotation(Quat q)
{
    auto* p = Parent();
    // Takes the parents' share out: under a parent turned 30 degrees, asking for 90 about the same
    // axis stores 60.
    localRotation_ = glm::normalize(p ? glm::inverse(p->Rotation()) * q : q);
    MarkChanged();
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q)
{
    SetPosition(p);
    SetRotation(q);
}

void Transform::MarkChanged() { version_ = ++owner_.GetWorld().transformClock_; }

uint64_t Transform::ChainVersion() const
{
    uint64_t latest = version_;
    for (auto* p = Parent(); p; p = p->Parent()) {
        // A child stamped 5 under a parent stamped 9 answers 9.
        latest = std::max(latest, p->version_);
    }
    return latest;
}

Vec3 Transform::LossyScale() const
{
    Vec3 s = localScale_;
    for (auto* p = Parent(); p; p = p->Parent()) {
        s *= p->localScale_;
    }
    return s;
}

Vec3 Transform::TransformPoint(Vec3 p) const { return Vec3(LocalToWorldMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::InverseTransformPoint(Vec3 p) const { return Vec3(WorldToLocalMatrix() * Vec4(p, 1.0f)); }
Vec3 Transform::TransformVector(Vec3 v) const { return Vec3(LocalToWorldMatrix() * Vec4(v, 0.0f)); }

void Transform::Translate(Vec3 delta, bool inWorldSpace)
{
    SetPosition(Position() + (inWorldSpace ? delta : TransformDirection(delta)));
}

void Transform::Rotate(Vec3 eulerDegrees, bool inWorldSpace)
{
    Quat r = Math::Euler(eulerDegrees);
    if (inWorldSpace) {
        SetRotation(r * Rotation());
    } else {
        // On the right the turn acts about the local axes; on the left, as above, about the
        // world's.
        localRotation_ = glm::normalize(localRotation_ * r);
        MarkChanged();
    }
}

void Transform::RotateAround(Vec3 pivot, Vec3 axis, float degrees)
{
    Quat r = Math::AngleAxis(degrees, axis);
    SetPosition(pivot + r * (Position() - pivot));
    SetRotation(r * Rotation());
}

void Transform::LookAt(Vec3 target, Vec3 up)
{
    Vec3 d = target - Position();
    // A target at the transform's own position gives no direction, so the rotation stays as it
    // was.
    if (glm::length(d) > Math::Epsilon) {
        SetRotation(Math::LookRotation(d, up));
    }
}

}
