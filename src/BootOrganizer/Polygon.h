#pragma once

#include "engine/core/Math.h"

#include <memory>
#include <vector>

namespace Packing {

// One face of a trunk. The point list is shared with whoever built it; the
// normal is computed once at construction, so later changes to the points
// do not reach it.
class Polygon {
public:
    explicit Polygon(std::shared_ptr<std::vector<engine::Vec3>> points);
    explicit Polygon(std::vector<engine::Vec3> points);

    const std::vector<engine::Vec3>& Points() const { return *points_; }
    const std::shared_ptr<std::vector<engine::Vec3>>& SharedPoints() const { return points_; }
    // Unit normal in the sense of the point order, or zero for a degenerate face.
    engine::Vec3 Normal() const { return normal_; }

private:
    std::shared_ptr<std::vector<engine::Vec3>> points_;
    engine::Vec3 normal_ { 0.0f, 0.0f, 0.0f };
};

using PolygonList = std::vector<Polygon>;

}
