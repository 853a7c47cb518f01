#pragma once

#include "engine/core/Math.h"
#include "engine/render/Bounds.h"
#include "engine/render/Color.h"
#include "engine/render/GpuSlot.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Triangle geometry in local space: one vertex stream and one index list per
// sub-mesh (each sub-mesh draws with the renderer's material of the same
// index). Built at run time or by the model importer. Optional streams
// (uv2, tangents, colours) are either empty or as long as `positions`.
// After editing the arrays, call MarkChanged (or one of the Recalculate or
// Set methods) so the renderer uploads again.
//
// NOTE: triangles wind clockwise seen from the front in this left-handed
// world, as the primitives here do; the renderer culls back faces.
class Mesh {
public:
    std::string name;

    // Vertex streams.
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv;
    std::vector<Vec2> uv2;
    std::vector<Vec4> tangents; // w = handedness of the bitangent
    std::vector<Color> colors;

    // Index lists.
    int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
    void SetSubMeshCount(int count);
    const std::vector<uint32_t>& GetIndices(int subMesh) const;
    // Replaces one sub-mesh's triangles (3 indices each), growing the list as needed.
    void SetTriangles(std::vector<uint32_t> indices, int subMesh = 0);
    size_t VertexCount() const { return positions.size(); }

    // Local bounds, kept by RecalculateBounds (and by SetTriangles when the
    // bounds are still empty).
    Bounds bounds;
    void RecalculateBounds();
    // Smooth normals: each vertex averages the area-weighted normals of its triangles.
    void RecalculateNormals();
    void Clear();

    // Every index is inside the vertex streams and every optional stream
    // has the vertex count; the renderer skips a mesh that fails this.
    bool IsValid() const;

    // Primitives, centred at the origin, wound for this left-handed world.
    static Mesh Cube(float size = 1.0f);
    static Mesh Sphere(float radius = 0.5f, int segments = 48, int rings = 24);
    // A square in the xz plane facing +y.
    static Mesh Plane(float size = 10.0f);
    // A square in the xy plane facing -z (toward a camera looking down +z).
    static Mesh Quad(float size = 1.0f);

    void MarkChanged() { ++version_; }
    uint64_t Version() const { return version_; }
    GpuSlot& Gpu() const { return gpu_; }

private:
    std::vector<std::vector<uint32_t>> subMeshes_;
    uint64_t version_ { 1 };
    mutable GpuSlot gpu_;
};

}
