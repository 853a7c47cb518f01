#pragma once

#include "BootOrganizer/Polygon.h"
#include "BootOrganizer/Polyhedron.h"
#include "engine/core/Math.h"

#include <cmath>
#include <memory>
#include <vector>

// Trunks given as faces, the way the trunk volume hands them to the packer.
namespace TrunkFixtures {

using engine::Vec3;

inline Packing::Polygon Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d) { return Packing::Polygon(std::vector<Vec3> { a, b, c, d }); }

// The faces of an axis-aligned box from `lo` to `hi`. Floor and ceiling
// come as `zStrips` quads side by side along z.
inline std::vector<Packing::Polygon> BoxFaces(Vec3 lo, Vec3 hi, int zStrips = 1)
{
    std::vector<Packing::Polygon> faces;
    for (int s = 0; s < zStrips; ++s) {
        float z0 = lo.z + (hi.z - lo.z) * static_cast<float>(s) / static_cast<float>(zStrips);
        float z1 = s + 1 == zStrips ? hi.z : lo.z + (hi.z - lo.z) * static_cast<float>(s + 1) / static_cast<float>(zStrips);
        faces.push_back(Quad({ lo.x, lo.y, z0 }, { hi.x, lo.y, z0 }, { hi.x, lo.y, z1 }, { lo.x, lo.y, z1 }));
        faces.push_back(Quad({ lo.x, hi.y, z0 }, { lo.x, hi.y, z1 }, { hi.x, hi.y, z1 }, { hi.x, hi.y, z0 }));
    }
    faces.push_back(Quad({ lo.x, lo.y, lo.z }, { lo.x, hi.y, lo.z }, { hi.x, hi.y, lo.z }, { hi.x, lo.y, lo.z }));
    faces.push_back(Quad({ lo.x, lo.y, hi.z }, { hi.x, lo.y, hi.z }, { hi.x, hi.y, hi.z }, { lo.x, hi.y, hi.z }));
    faces.push_back(Quad({ lo.x, lo.y, lo.z }, { lo.x, lo.y, hi.z }, { lo.x, hi.y, hi.z }, { lo.x, hi.y, lo.z }));
    faces.push_back(Quad({ hi.x, lo.y, lo.z }, { hi.x, hi.y, lo.z }, { hi.x, hi.y, hi.z }, { hi.x, lo.y, hi.z }));
    return faces;
}

inline Packing::Polyhedron Trunk(std::vector<Packing::Polygon> faces)
{
    return Packing::Polyhedron(std::make_shared<Packing::PolygonList>(std::move(faces)));
}

inline Packing::Polyhedron BoxTrunk(Vec3 size, int zStrips = 1) { return Trunk(BoxFaces({ 0, 0, 0 }, size, zStrips)); }

// A floor quad over x in [x0, x1], z in [0, depth], rising toward +z by
// `degrees`; its low edge is at y = 0.
inline Packing::Polygon RampFloor(float x0, float x1, float depth, float degrees)
{
    float rise = depth * std::tan(degrees * engine::Math::Deg2Rad);
    return Quad({ x0, 0, 0 }, { x1, 0, 0 }, { x1, rise, depth }, { x0, rise, depth });
}

inline Packing::Polygon FlatFace(float x0, float x1, float z0, float z1, float y)
{
    return Quad({ x0, y, z0 }, { x1, y, z0 }, { x1, y, z1 }, { x0, y, z1 });
}

}
