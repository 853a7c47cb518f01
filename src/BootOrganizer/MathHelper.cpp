/*
 * Sums one term per polygon edge into a normal whose direction follows the winding of the points.
 */
#include "BootOrganizer/MathHelper.h"

#include "BootOrganizer/Polygon.h"

#include <cmath>

namespace Packing {

engine::Vec3 MathHelper::NormalOfPolygon(const Polygon& polygon)
{
    return NormalOfPolygon(polygon.Points());
}

engine::Vec3 MathHelper::NormalOfPolygon(const std::vector<engine::Vec3>& points)
{
    engine::Vec3 n { 0.0f, 0.0f, 0.0f };
    if (points.empty()) {
        return n;
    }
    // Starting from the last point brings in the closing edge.
    engine::Vec3 prev = points.back();
    for (const engine::Vec3& cur : points) {
        n.x += (prev.y - cur.y) * (prev.z + cur.z);
        n.y += (prev.z - cur.z) * (prev.x + cur.x);
        n.z += (prev.x - cur.x) * (prev.y + cur.y);
        prev = cur;
    }
    float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // The length is twice the area: (0,0,0), (1,0,0), (0,1,0) sums to (0,0,1).
    if (length > 1e-5f) {
        return n / length;
    }
    return { 0.0f, 0.0f, 0.0f };
}

}
