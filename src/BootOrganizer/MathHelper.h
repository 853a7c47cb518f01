#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace Packing {

class Polygon;

class MathHelper {
public:
    // Unit normal of the points by Newell's method, single precision; the
    // zero vector when they span no area (fewer than three, or collinear).
    static engine::Vec3 NormalOfPolygon(const Polygon& polygon);
    static engine::Vec3 NormalOfPolygon(const std::vector<engine::Vec3>& points);
};

}
