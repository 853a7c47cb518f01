#pragma once

#include "BootOrganizer/Polygon.h"

#include <memory>
#include <utility>

namespace Packing {

// The trunk as the packer sees it: a closed set of faces. The face list is
// shared with the layout it came from.
class Polyhedron {
public:
    explicit Polyhedron(std::shared_ptr<PolygonList> faces)
        : Faces(std::move(faces))
    {
    }

    // The box around every point of every face, whatever its point count:
    // {lo, hi}, both zero when there is no point.
    std::pair<engine::Vec3, engine::Vec3> PointBounds() const
    {
        engine::Vec3 lo { 0.0f }, hi { 0.0f };
        bool any = false;
        if (Faces) {
            for (const Polygon& face : *Faces) {
                for (const engine::Vec3& p : face.Points()) {
                    lo = any ? glm::min(lo, p) : p;
                    hi = any ? glm::max(hi, p) : p;
                    any = true;
                }
            }
        }
        return { lo, hi };
    }

    // May be null, which reads as no face.
    std::shared_ptr<PolygonList> Faces;
};

}
