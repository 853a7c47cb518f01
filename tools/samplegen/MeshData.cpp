/*
 * Keeps a mesh's geometry grouped by material name, one primitive for each, and totals its
 * triangles.
 */
#include "samplegen/MeshData.h"

namespace tools {

// The reference points into the vector, so adding another material can invalidate it.
Primitive& MeshData::Part(const std::string& material)
{
    for (auto& p : primitives)
        if (p.material == material)
            return p;
    primitives.push_back(Primitive { material, {}, {} });
    return primitives.back();
}

std::size_t MeshData::TriangleCount() const
{
    std::size_t n = 0;
    for (const auto& p : primitives)
        n += p.indices.size() / 3;
    return n;
}

}
