#pragma once

#include "BootOrganizer/Polygon.h"

#include <memory>

namespace Packing {

// The trunk as the packer sees it: a closed set of faces. The face list is
// shared with the layout it came from.
class Polyhedron {
public:
    explicit Polyhedron(std::shared_ptr<PolygonList> faces)
        : Faces(std::move(faces))
    {
    }

    // May be null, which reads as no face.
    std::shared_ptr<PolygonList> Faces;
};

}
