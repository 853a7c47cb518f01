#pragma once

#include "BootOrganizer/Polygon.h"
#include "BootOrganizer/TrunkQuad.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"

#include <span>
#include <vector>

namespace engine {
class ComponentData;
class World;
}

// The usable inside of a car's boot for one seat layout, authored on the car
// model as a closed surface of quadrilaterals. It hands the packer its trunk
// (BuildPolygons) and the orbit camera the point to turn around while the
// boot organiser is open (TryGetWorldCenter).
//
// What the packer relies on: the quads close the volume, so a vertical line
// through the inside crosses it an even number of times; y is up and the
// loading opening is on +z.
class TrunkVolume : public engine::Component {
public:
    // The "TrunkVolume" record of model extras: `vertices` ([[x, y, z], ...],
    // local metres) and `quads` ([{"a", "b", "c", "d"}, ...]).
    static void Register(engine::World& world);
    // Reads those two fields; a corner that is not three numbers reads as
    // (0, 0, 0) and a missing index as -1.
    void ReadFields(const engine::ComponentData& fields);

    std::vector<engine::Vec3> vertices;
    std::vector<TrunkQuad> quads;

    bool ValidIndex(int i) const { return i >= 0 && i < static_cast<int>(vertices.size()); }
    // Vertex i in world coordinates; i must be valid.
    engine::Vec3 WorldVertex(int i) const;
    // The centre of the world box around every vertex; false and (0, 0, 0)
    // without vertices.
    bool TryGetWorldCenter(engine::Vec3& center) const;
    // The world corners a, b, c, d into dst; false (dst untouched) when dst
    // has fewer than 4 entries or an index is not valid.
    bool TryGetQuadWorld(const TrunkQuad& quad, std::span<engine::Vec3> dst) const;
    // One polygon per quad whose indices are all valid, in quad order, in
    // world coordinates; the others are left out without a message.
    Packing::PolygonList BuildPolygons() const;
};
