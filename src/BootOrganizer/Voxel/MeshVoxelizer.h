#pragma once

#include "BootOrganizer/Voxel/VoxelStamp.h"
#include "engine/core/Math.h"

#include <memory>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Packing::Voxel {

// Turns the meshes of an object into a voxel stamp, so that concave shapes
// pack by their shape rather than their box. The stamp's axes are the world
// axes of the object as it stands.
class MeshVoxelizer {
public:
    // The stamp of every mesh of the object and its children, hidden ones
    // included; none without a mesh, with 2 or fewer triangle corners, or
    // when a mesh cannot be read (logged; the caller packs a box instead).
    static std::shared_ptr<VoxelStamp> Voxelize(engine::SceneObject& object, float voxelSize);
    // Triangles as consecutive corner triples, inside the box from origin
    // of the given size. A cell is filled when the solid touches it: the
    // crossings of each column are floored and ceiled to whole cells. With
    // no filled cell the stamp is the full box.
    static std::shared_ptr<VoxelStamp> VoxelizeTriangles(
        const std::vector<engine::Vec3>& corners, engine::Vec3 origin, engine::Vec3 size, float voxelSize);
};

}
