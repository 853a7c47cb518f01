#include "engine/render/Bounds.h"

namespace engine {

Bounds Bounds::Transformed(const Mat4& m) const
{
    // Arvo's method: the world half-size is |M| applied to the local half-size.
    Vec3 c = Vec3(m * Vec4(center, 1.0f));
    Vec3 e { 0.0f };
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            e[row] += std::abs(m[col][row]) * extents[col];
        }
    }
    return { c, e };
}

}
