#pragma once

#include "engine/core/Math.h"

namespace Packing {

// A placed item's box in trunk coordinates. Its centre is
// Origin + (Width, Height, Depth) / 2; Rotation turns the item's scene
// object into the orientation it was packed in.
class Cuboid {
public:
    Cuboid(engine::Vec3 origin, float width, float height, float depth)
        : Origin(origin)
        , Width(width)
        , Height(height)
        , Depth(depth)
    {
    }
    Cuboid(const Cuboid&) = default;
    Cuboid& operator=(const Cuboid&) = default;

    // Minimum corner.
    engine::Vec3 Origin { 0.0f, 0.0f, 0.0f };
    float Width { 0.0f };
    float Height { 0.0f };
    float Depth { 0.0f };
    engine::Quat Rotation { 1.0f, 0.0f, 0.0f, 0.0f };
};

}
