#pragma once

#include "BootOrganizer/Polyhedron.h"

#include <memory>

namespace Packing {

// The trunk handed to the packer, in the trunk volume's frame.
class TrunkLayout {
public:
    // None until the caller sets it.
    std::shared_ptr<PolygonList> polygons;

    // A new polyhedron over this very face list.
    Polyhedron GetGeometry() const { return Polyhedron(polygons); }
};

}
