/*
 * Gathers the triangles of an object's meshes in world space and fills the cells their solid
 * touches, column by column. Voxelize flattens all meshes into one corner list and tracks its
 * bounding box; VoxelizeTriangles shoots a vertical line through each column of that box and fills
 * between paired crossings. Because the list is shared, overlapping meshes are paired together as
 * if they were one surface.
 */
#include "BootOrganizer/Voxel/MeshVoxelizer.h"

#include "BootOrganizer/Voxel/VoxelGrid.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshFilter.h"

#include <algorithm>
#include <cmath>

namespace Packing::Voxel {

std::shared_ptr<VoxelStamp> MeshVoxelizer::Voxelize(engine::SceneObject& object, float voxelSize)
{
    const auto filters = object.GetComponentsInChildren<engine::MeshFilter>(true);
    if (filters.empty()) {
        return nullptr;
    }
    std::vector<engine::Vec3> corners;
    // The zeros are placeholders; the first corner replaces both bounds, so the world origin does
    // not stretch the box.
    engine::Vec3 lo { 0.0f }, hi { 0.0f };
    for (const engine::MeshFilter* filter : filters) {
        if (!filter->mesh) {
            continue;
        }
        const engine::Mesh& mesh = *filter->mesh;
        // NOTE: a mesh whose indices leave its vertices is one we cannot read.
        if (!mesh.IsValid()) {
            engine::Log::Warning("[MeshVoxelizer] Mesh '" + mesh.name
                + "' cannot be read at run time; its box is packed instead.");
            return nullptr;
        }
        // Child meshes can have transforms of their own, so each is brought to world space before
        // its corners join the shared list.
        const engine::Mat4 toWorld = filter->GetTransform().LocalToWorldMatrix();
        for (int s = 0; s < mesh.SubMeshCount(); ++s) {
            // Indices are expanded to plain corners, in order, because the next stage takes three
            // consecutive entries as one triangle.
            for (uint32_t index : mesh.GetIndices(s)) {
                const engine::Vec3 p = engine::Vec3(toWorld * engine::Vec4(mesh.positions[index], 1.0f));
                lo = corners.empty() ? p : glm::min(lo, p);
                hi = corners.empty() ? p : glm::max(hi, p);
                corners.push_back(p);
            }
        }
    }
    if (corners.size() <= 2) {
        return nullptr;
    }
    return VoxelizeTriangles(corners, lo, hi - lo, voxelSize);
}

std::shared_ptr<VoxelStamp> MeshVoxelizer::VoxelizeTriangles(
    const std::vector<engine::Vec3>& corners, engine::Vec3 origin, engine::Vec3 size, float voxelSize)
{
    const int nx = VoxelStamp::CellCount(size.x, voxelSize);
    const int ny = VoxelStamp::CellCount(size.y, voxelSize);
    const int nz = VoxelStamp::CellCount(size.z, voxelSize);
    auto stamp = std::make_shared<VoxelStamp>(nx, ny, nz);

    // Each column's vertical line enters and leaves the solid at its
    // crossings, with the grid's test (an edge two triangles share is
    // crossed once); the cells between a pair are filled. A crossing a hair
    // past a cell boundary (interpolation error) does not take the next cell.
    std::vector<float> heights;
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < nz; ++j) {
            const float px = origin.x + (static_cast<float>(i) + 0.5f) * voxelSize;
            const float pz = origin.z + (static_cast<float>(j) + 0.5f) * voxelSize;
            heights.clear();
            for (size_t t = 0; t + 2 < corners.size(); t += 3) {
                float y = 0.0f;
                if (VoxelGrid::ColumnCrossesTriangle(px, pz, corners[t], corners[t + 1], corners[t + 2], y)) {
                    heights.push_back(y);
                }
            }
            if (heights.size() < 2) {
                continue;
            }
            std::sort(heights.begin(), heights.end());
            // Sorted crossings are taken as entry and exit pairs; with an odd number the last one
            // has no partner and fills nothing.
            for (size_t h = 0; h + 1 < heights.size(); h += 2) {
                // With cells of 0.05 and crossings 0.06 and 0.12 above the origin, 1.2 floors to 1
                // and 2.4 ceils to 3, less 1, so cells 1 and 2 are filled. The trunk's own mask
                // rounds to nearest instead, giving cell 1 alone: objects grow to whole cells
                // while the trunk does not.
                const float k0 = std::floor(VoxelStamp::SnapToWhole((heights[h] - origin.y) / voxelSize));
                const float k1 = std::ceil(VoxelStamp::SnapToWhole((heights[h + 1] - origin.y) / voxelSize)) - 1.0f;
                // Clamping happens in float, before the cast, so a far-off height cannot overflow
                // the int.
                const int first = static_cast<int>(std::clamp(k0, 0.0f, static_cast<float>(ny - 1)));
                const int last = static_cast<int>(std::clamp(k1, 0.0f, static_cast<float>(ny - 1)));
                for (int k = first; k <= last; ++k) {
                    stamp->Set(i, k, j, true);
                }
            }
        }
    }
    stamp->RecountFilled();
    // A mesh can miss every column centre, as a thin upright panel does, and still take up room;
    // its full box stands in for it.
    if (stamp->FilledCount() == 0) {
        return VoxelStamp::Box(size.x, size.y, size.z, voxelSize);
    }
    return stamp;
}

}
