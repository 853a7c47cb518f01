#pragma once

#include "engine/core/Math.h"

namespace engine {

// An axis-aligned box as a centre and half-sizes.
struct Bounds {
    Vec3 center { 0.0f };
    Vec3 extents { 0.0f };

    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    Vec3 Size() const { return extents * 2.0f; }
    void SetMinMax(Vec3 mn, Vec3 mx)
    {
        center = (mn + mx) * 0.5f;
        extents = (mx - mn) * 0.5f;
    }
    static Bounds FromMinMax(Vec3 mn, Vec3 mx)
    {
        Bounds b;
        b.SetMinMax(mn, mx);
        return b;
    }
    // Grows the box to hold the point or the other box.
    void Encapsulate(Vec3 p) { SetMinMax(glm::min(Min(), p), glm::max(Max(), p)); }
    void Encapsulate(const Bounds& o) { SetMinMax(glm::min(Min(), o.Min()), glm::max(Max(), o.Max())); }
    bool Contains(Vec3 p) const
    {
        Vec3 d = glm::abs(p - center);
        return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
    }
    bool Intersects(const Bounds& o) const
    {
        Vec3 d = glm::abs(o.center - center);
        Vec3 e = extents + o.extents;
        return d.x <= e.x && d.y <= e.y && d.z <= e.z;
    }
    // The world box of this local box seen through a matrix (its eight corners).
    Bounds Transformed(const Mat4& m) const;

    friend bool operator==(const Bounds&, const Bounds&) = default;
};

}
