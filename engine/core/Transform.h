#pragma once

#include "engine/core/Math.h"

#include <cmath>
#include <cstdint>

namespace engine {

class SceneObject;

// Local pose of a scene object relative to its parent, and the world pose
// derived from it. Every scene object has exactly one; parenting itself
// lives on SceneObject.
class Transform {
public:
    explicit Transform(SceneObject& owner)
        : owner_(owner)
    {
    }

    SceneObject& Owner() const { return owner_; }
    Transform* Parent() const;

    // Local pose.
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p)
    {
        localPosition_ = p;
        MarkChanged();
    }
    Quat LocalRotation() const { return localRotation_; }
    // A rotation of unit length already is kept bit for bit, so a local
    // rotation read and given back later (a recorded pose) is the same.
    void SetLocalRotation(Quat q)
    {
        localRotation_ = std::fabs(glm::dot(q, q) - 1.0f) <= 1e-6f ? q : glm::normalize(q);
        MarkChanged();
    }
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vec3 s)
    {
        localScale_ = s;
        MarkChanged();
    }
    Vec3 LocalEulerAngles() const { return Math::ToEuler(localRotation_); }
    void SetLocalEulerAngles(Vec3 degrees) { SetLocalRotation(Math::Euler(degrees)); }

    // World pose.
    Vec3 Position() const;
    void SetPosition(Vec3 p);
    Quat Rotation() const;
    void SetRotation(Quat q);
    Vec3 EulerAngles() const { return Math::ToEuler(Rotation()); }
    void SetEulerAngles(Vec3 degrees) { SetRotation(Math::Euler(degrees)); }
    // World scale, ignoring any skew the parents' rotations bring.
    Vec3 LossyScale() const;
    void SetPositionAndRotation(Vec3 p, Quat q);

    Mat4 LocalMatrix() const { return Math::TRS(localPosition_, localRotation_, localScale_); }
    Mat4 LocalToWorldMatrix() const;
    Mat4 WorldToLocalMatrix() const;

    Vec3 Forward() const { return Rotation() * Math::Forward; }
    Vec3 Right() const { return Rotation() * Math::Right; }
    Vec3 Up() const { return Rotation() * Math::Up; }

    Vec3 TransformPoint(Vec3 p) const;
    Vec3 InverseTransformPoint(Vec3 p) const;
    Vec3 TransformDirection(Vec3 d) const { return Rotation() * d; }
    Vec3 InverseTransformDirection(Vec3 d) const { return glm::inverse(Rotation()) * d; }
    Vec3 TransformVector(Vec3 v) const;

    void Translate(Vec3 delta, bool inWorldSpace = false);
    // Turns by Euler degrees about the local axes (or world axes).
    void Rotate(Vec3 eulerDegrees, bool inWorldSpace = false);
    void RotateAround(Vec3 pivot, Vec3 axis, float degrees);
    void LookAt(Vec3 target, Vec3 up = Math::Up);

    // Change stamps. Every change of the local pose, and every new parent,
    // gives the transform the world's next stamp, later than every stamp
    // before it. The chain version is the latest stamp up the parents, so it
    // changes whenever the world pose may have. Readers that keep a copy of
    // a world pose (the physics world) skip the ones whose stamp held.
    uint64_t Version() const { return version_; }
    uint64_t ChainVersion() const;
    void MarkChanged();

private:
    SceneObject& owner_;
    Vec3 localPosition_ { 0.0f };
    Quat localRotation_ { 1.0f, 0.0f, 0.0f, 0.0f };
    Vec3 localScale_ { 1.0f };
    uint64_t version_ { 1 };
};

}
