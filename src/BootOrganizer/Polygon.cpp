/*
 * Builds a trunk face from a shared or a plain point list, with both routes ending in the
 * shared-pointer constructor.
 */
#include "BootOrganizer/Polygon.h"

#include "BootOrganizer/MathHelper.h"

namespace Packing {

// A null list becomes an empty one, so Points() can dereference it. The normal reads points_,
// which must stay declared before normal_.
Polygon::Polygon(std::shared_ptr<std::vector<engine::Vec3>> points)
    : points_(points ? std::move(points) : std::make_shared<std::vector<engine::Vec3>>())
    , normal_(MathHelper::NormalOfPolygon(*points_))
{
}

Polygon::Polygon(std::vector<engine::Vec3> points)
    : Polygon(std::make_shared<std::vector<engine::Vec3>>(std::move(points)))
{
}

}
