/*
 * Holds triangle geometry in CPU arrays, derives bounds and normals from it, and builds basic
 * shapes. The shape builders push vertices first, then gather indices through helpers that read
 * those positions back to settle the winding, and store the finished list as sub-mesh 0. Indices
 * go in unchecked; IsValid is the full test of them.
 */
#include "engine/render/Mesh.h"

#include <cmath>

namespace engine {

namespace {

// Front faces wind so that cross(b - a, c - a) points outwards (clockwise
// seen from the front in this left-handed world).
void AddTriangle(Mesh& m, std::vector<uint32_t>& idx, uint32_t a, uint32_t b, uint32_t c, Vec3 outward)
{
    // Reads the positions back, so all three vertices must already be in the mesh. A normal
    // pointing against outward means the order is reversed, and swapping two corners flips it.
    Vec3 n = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
    if (glm::dot(n, outward) < 0.0f) {
        std::swap(b, c);
    }
    idx.insert(idx.end(), { a, b, c });
}

void AddFace(Mesh& m, std::vector<uint32_t>& idx, Vec3 center, Vec3 n, Vec3 v, float half)
{
    // n and v must be perpendicular unit vectors, or the face is not a square of side 2 * half.
    // For n = (0, 0, -1) and v = (0, 1, 0), u is (1, 0, 0).
    Vec3 u = glm::cross(n, v);
    // Taken before the pushes: a second face starts at 4 and indexes 4, 5, 6 and 4, 6, 7.
    auto base = static_cast<uint32_t>(m.positions.size());
    const Vec2 uvs[4] { { 0, 0 }, { 0, 1 }, { 1, 1 }, { 1, 0 } };
    const Vec3 corners[4] { center - u * half - v * half, center - u * half + v * half, center + u * half + v * half, center + u * half - v * half };
    for (int i = 0; i < 4; ++i) {
        m.positions.push_back(corners[i]);
        m.normals.push_back(n);
        m.uv.push_back(uvs[i]);
    }
    AddTriangle(m, idx, base, base + 1, base + 2, n);
    AddTriangle(m, idx, base, base + 2, base + 3, n);
}

}

void Mesh::SetSubMeshCount(int count)
{
    subMeshes_.resize(count < 0 ? 0 : static_cast<size_t>(count));
    MarkChanged();
}

const std::vector<uint32_t>& Mesh::GetIndices(int subMesh) const
{
    static const std::vector<uint32_t> empty;
    return subMesh >= 0 && subMesh < SubMeshCount() ? subMeshes_[subMesh] : empty;
}

void Mesh::SetTriangles(std::vector<uint32_t> indices, int subMesh)
{
    if (subMesh < 0) {
        return;
    }
    if (subMesh >= SubMeshCount()) {
        // Skipped slots become empty lists: setting sub-mesh 3 on a mesh with one gives four, with
        // 1 and 2 empty.
        subMeshes_.resize(static_cast<size_t>(subMesh) + 1);
    }
    subMeshes_[subMesh] = std::move(indices);
    // Bounds that are already set stay as they are, so call RecalculateBounds after moving
    // vertices.
    if (bounds.extents == Vec3(0.0f) && bounds.center == Vec3(0.0f)) {
        RecalculateBounds();
    }
    MarkChanged();
}

void Mesh::RecalculateBounds()
{
    if (positions.empty()) {
        bounds = {};
        return;
    }
    // Starting from a real vertex rather than zero keeps the origin out of the box when the mesh
    // lies away from it.
    Vec3 mn = positions[0], mx = positions[0];
    for (const auto& p : positions) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    bounds = Bounds::FromMinMax(mn, mx);
    MarkChanged();
}

void Mesh::RecalculateNormals()
{
    normals.assign(positions.size(), Vec3(0.0f));
    for (const auto& list : subMeshes_) {
        for (size_t i = 0; i + 2 < list.size(); i += 3) {
            uint32_t a = list[i], b = list[i + 1], c = list[i + 2];
            if (a >= positions.size() || b >= positions.size() || c >= positions.size()) {
                continue;
            }
            // The cross product's length is twice the area: larger faces weigh more.
            Vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
            // Only corners that share an index blend; Cube gives each face its own four vertices,
            // so its edges stay hard.
            normals[a] += n;
            normals[b] += n;
            normals[c] += n;
        }
    }
    for (auto& n : normals) {
        float len = glm::length(n);
        // Vertices with no triangles, or whose sums cancel, have no length to divide by, so they
        // point up.
        n = len > Math::Epsilon ? n / len : Vec3(0.0f, 1.0f, 0.0f);
    }
    MarkChanged();
}

void Mesh::Clear()
{
    positions.clear();
    normals.clear();
    uv.clear();
    uv2.clear();
    tangents.clear();
    colors.clear();
    subMeshes_.clear();
    bounds = {};
    MarkChanged();
}

bool Mesh::IsValid() const
{
    size_t n = positions.size();
    auto okStream = [n](size_t s) { return s == 0 || s == n; };
    if (!okStream(normals.size()) || !okStream(uv.size()) || !okStream(uv2.size()) || !okStream(tangents.size()) || !okStream(colors.size())) {
        return false;
    }
    for (const auto& list : subMeshes_) {
        if (list.size() % 3 != 0) {
            return false;
        }
        for (uint32_t i : list) {
            if (i >= n) {
                return false;
            }
        }
    }
    return true;
}

Mesh Mesh::Cube(float size)
{
    Mesh m;
    m.name = "Cube";
    std::vector<uint32_t> idx;
    float h = size * 0.5f;
    AddFace(m, idx, { 0, 0, -h }, { 0, 0, -1 }, { 0, 1, 0 }, h);
    AddFace(m, idx, { 0, 0, h }, { 0, 0, 1 }, { 0, 1, 0 }, h);
    AddFace(m, idx, { -h, 0, 0 }, { -1, 0, 0 }, { 0, 1, 0 }, h);
    AddFace(m, idx, { h, 0, 0 }, { 1, 0, 0 }, { 0, 1, 0 }, h);
    // The top and bottom need another v, since the y axis is parallel to their normals and the
    // cross product would be zero.
    AddFace(m, idx, { 0, h, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, h);
    AddFace(m, idx, { 0, -h, 0 }, { 0, -1, 0 }, { 0, 0, -1 }, h);
    m.SetTriangles(std::move(idx));
    m.RecalculateBounds();
    return m;
}

Mesh Mesh::Sphere(float radius, int segments, int rings)
{
    Mesh m;
    m.name = "Sphere";
    segments = segments < 3 ? 3 : segments;
    rings = rings < 2 ? 2 : rings;
    for (int i = 0; i <= rings; ++i) {
        float theta = static_cast<float>(i) / static_cast<float>(rings) * 3.14159265f;
        for (int j = 0; j <= segments; ++j) {
            float phi = static_cast<float>(j) / static_cast<float>(segments) * 6.2831853f;
            Vec3 n { std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi) };
            m.positions.push_back(n * radius);
            m.normals.push_back(n);
            m.uv.push_back({ static_cast<float>(j) / static_cast<float>(segments), 1.0f - static_cast<float>(i) / static_cast<float>(rings) });
        }
    }
    std::vector<uint32_t> idx;
    // Each row repeats its first position at the end, so that u can reach 1 at the seam. With 48
    // segments a row has 49 vertices and at(1, 0) is 49.
    auto at = [segments](int i, int j) { return static_cast<uint32_t>(i * (segments + 1) + j); };
    for (int i = 0; i < rings; ++i) {
        for (int j = 0; j < segments; ++j) {
            uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            Vec3 out = glm::normalize(m.normals[a] + m.normals[b] + m.normals[c] + m.normals[d]);
            // All vertices of row 0 sit on the pole, so a and d coincide and this triangle would
            // have no area; b and c meet likewise at the other pole.
            if (i != 0) {
                AddTriangle(m, idx, a, b, d, out);
            }
            if (i != rings - 1) {
                AddTriangle(m, idx, b, c, d, out);
            }
        }
    }
    m.SetTriangles(std::move(idx));
    m.RecalculateBounds();
    return m;
}

Mesh Mesh::Plane(float size)
{
    Mesh m;
    m.name = "Plane";
    std::vector<uint32_t> idx;
    AddFace(m, idx, { 0, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 }, size * 0.5f);
    m.SetTriangles(std::move(idx));
    m.RecalculateBounds();
    return m;
}

Mesh Mesh::Quad(float size)
{
    Mesh m;
    m.name = "Quad";
    std::vector<uint32_t> idx;
    AddFace(m, idx, { 0, 0, 0 }, { 0, 0, -1 }, { 0, 1, 0 }, size * 0.5f);
    m.SetTriangles(std::move(idx));
    m.RecalculateBounds();
    return m;
}

}
