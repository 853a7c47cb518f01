/*
 * Generates boxes, surfaces of revolution, flat quads and grid surfaces by appending vertices and
 * indices to a caller's primitive. Each generator stores its vertices with their normals first and
 * then hands index triples to AddTriangle, which reads those normals to choose the winding.
 * Indices count from the start of the whole primitive, so several shapes can share one. Grids take
 * two steps: MakeGrid computes points and normals without touching a primitive, and EmitGrid then
 * copies the wanted quads out, as often as needed and with different offsets.
 */
#include "samplegen/MeshBuilder.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tools {

namespace {

constexpr float Pi = 3.14159265358979f;

// Vectors no longer than 1e-9 give the fallback, since dividing by a zero length would put NaN
// into the mesh.
glm::vec3 SafeNormalize(glm::vec3 v, glm::vec3 fallback)
{
    const float len = glm::length(v);
    return len > 1e-9f ? v / len : fallback;
}

}

std::uint32_t MeshBuilder::AddVertex(Primitive& prim, const Vertex& v)
{
    prim.vertices.push_back(v);
    return static_cast<std::uint32_t>(prim.vertices.size() - 1);
}

void MeshBuilder::AddTriangle(Primitive& prim, std::uint32_t a, std::uint32_t b, std::uint32_t c)
{
    // The three vertices must already be in the primitive, because their positions and normals
    // decide the result.
    const Vertex& va = prim.vertices[a];
    const Vertex& vb = prim.vertices[b];
    const Vertex& vc = prim.vertices[c];
    // The length of this cross product is twice the triangle's area, so the test below measures
    // area and also catches thin slivers.
    const glm::vec3 face = glm::cross(vb.position - va.position, vc.position - va.position);
    // Degenerate triangles (collapsed ends of lofted surfaces) draw nothing.
    if (glm::length(face) < 1e-10f)
        return;
    // Only the sign of the dot product matters, so the sum is not divided by three. With corners
    // (0,0,0), (1,0,0), (0,1,0) the face is (0,0,1); if the normals point to -z the dot product is
    // negative and the triangle is stored as a, c, b.
    const glm::vec3 avg = va.normal + vb.normal + vc.normal;
    prim.indices.push_back(a);
    if (glm::dot(face, avg) >= 0.0f) {
        prim.indices.push_back(b);
        prim.indices.push_back(c);
    } else {
        prim.indices.push_back(c);
        prim.indices.push_back(b);
    }
}

void MeshBuilder::AddQuad(Primitive& prim, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal)
{
    // The quad is split along the a-c diagonal, so the corners must run around its outline. It
    // gets four vertices of its own, which keeps its flat normal from blending with neighbouring
    // faces.
    const glm::vec3 n = SafeNormalize(normal, glm::vec3(0, 1, 0));
    const auto ia = AddVertex(prim, { a, n, { 0, 0 } });
    const auto ib = AddVertex(prim, { b, n, { 1, 0 } });
    const auto ic = AddVertex(prim, { c, n, { 1, 1 } });
    const auto id = AddVertex(prim, { d, n, { 0, 1 } });
    AddTriangle(prim, ia, ib, ic);
    AddTriangle(prim, ia, ic, id);
}

void MeshBuilder::AddRoundedBox(Primitive& prim, glm::vec3 center, glm::vec3 halfSize, float radius,
                                glm::quat rotation, int segments)
{
    // A radius above the smallest half size would make the core negative and cross the bounds of
    // the clamp below. Half size (0.085, 0.0075, 0.014) with radius 0.006 leaves a core of (0.079,
    // 0.0015, 0.008).
    radius = std::clamp(radius, 0.0f, std::min({ halfSize.x, halfSize.y, halfSize.z }));
    const glm::vec3 core = halfSize - glm::vec3(radius);
    // Each cube face is a grid; its points are pulled onto the rounded box:
    // the nearest point of the inner core box plus radius along the offset.
    static const glm::vec3 axes[6][3] = {
        { { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } },
        { { -1, 0, 0 }, { 0, 1, 0 }, { 0, 0, -1 } },
        { { 0, 1, 0 }, { 0, 0, 1 }, { 1, 0, 0 } },
        { { 0, -1, 0 }, { 0, 0, 1 }, { -1, 0, 0 } },
        { { 0, 0, 1 }, { 1, 0, 0 }, { 0, 1, 0 } },
        { { 0, 0, -1 }, { 1, 0, 0 }, { 0, -1, 0 } },
    };
    // At least one segment, as the grid parameters divide by n.
    const int n = std::max(segments, 1);
    for (const auto& face : axes) {
        const glm::vec3 normalAxis = face[0];
        const glm::vec3 uAxis = face[1];
        const glm::vec3 vAxis = face[2];
        const std::uint32_t base = static_cast<std::uint32_t>(prim.vertices.size());
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; j <= n; ++j) {
                // Points bunch up toward the edges where the rounding is.
                const float s = std::sin((static_cast<float>(i) / n - 0.5f) * Pi) * 0.5f + 0.5f;
                // Six segments give 0, 0.067, 0.25, 0.5, 0.75, 0.933 and 1.
                const float t = std::sin((static_cast<float>(j) / n - 0.5f) * Pi) * 0.5f + 0.5f;
                const glm::vec3 onCube = (normalAxis + uAxis * (2 * s - 1) + vAxis * (2 * t - 1)) * halfSize;
                // Over the flat part of a face only the normal component is clamped, so the offset
                // is the face normal. Near an edge or corner two or three components are clamped,
                // and the offset turns smoothly towards the neighbouring faces.
                const glm::vec3 inner = glm::clamp(onCube, -core, core);
                glm::vec3 dir = SafeNormalize(onCube - inner, normalAxis);
                if (radius <= 0.0f)
                    dir = normalAxis;
                const glm::vec3 local = radius > 0.0f ? inner + dir * radius : onCube;
                Vertex v;
                v.position = center + rotation * local;
                v.normal = rotation * dir;
                v.uv = { s, t };
                // Faces do not share vertices: points along a common edge are stored once per
                // face, each with that face's own uv.
                prim.vertices.push_back(v);
            }
        }
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                // j runs fastest in the vertex order, so the next i lies n + 1 vertices further
                // on.
                const std::uint32_t a = base + static_cast<std::uint32_t>(i * (n + 1) + j);
                const std::uint32_t b = a + static_cast<std::uint32_t>(n + 1);
                AddTriangle(prim, a, b, b + 1);
                AddTriangle(prim, a, b + 1, a + 1);
            }
        }
    }
}

void MeshBuilder::AddLathe(Primitive& prim, const std::vector<glm::vec2>& profile, int segments,
                           glm::vec3 center, glm::quat rotation, float uvScale)
{
    // One point makes no surface and fewer than three sectors enclose no volume, so the primitive
    // is left unchanged.
    if (profile.size() < 2 || segments < 3)
        return;
    // Profile normals in the (x, radius) plane: each segment's left side,
    // averaged at shared points.
    std::vector<glm::vec2> normals(profile.size(), glm::vec2(0.0f));
    for (std::size_t k = 0; k + 1 < profile.size(); ++k) {
        const glm::vec2 d = profile[k + 1] - profile[k];
        // A quarter turn to the left: a step of (0.56, 0) along the axis gives (0, 0.56), pointing
        // away from the axis.
        const glm::vec2 n = glm::vec2(-d.y, d.x);
        const float len = glm::length(n);
        if (len < 1e-9f)
            continue;
        // Scaled to unit length first, so a long and a short segment count equally at their shared
        // point. A square corner between (-1, 0) and (0, 1) ends up with (-0.707, 0.707).
        normals[k] += n / len;
        normals[k + 1] += n / len;
    }
    for (auto& n : normals) {
        const float len = glm::length(n);
        // Normals that cancel, or points without a usable segment, fall back to pointing straight
        // away from the axis.
        n = len > 1e-9f ? n / len : glm::vec2(0, 1);
    }
    // The v coordinate follows the length walked along the profile, so uneven point spacing does
    // not stretch the texture.
    float along = 0.0f;
    std::vector<float> vcoord(profile.size(), 0.0f);
    for (std::size_t k = 1; k < profile.size(); ++k) {
        along += glm::length(profile[k] - profile[k - 1]);
        vcoord[k] = along;
    }
    const std::uint32_t base = static_cast<std::uint32_t>(prim.vertices.size());
    const auto ringSize = static_cast<std::uint32_t>(profile.size());
    // The last ring repeats the first one's positions, so u can end at uvScale instead of running
    // back to 0 across the final sector.
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * Pi * static_cast<float>(s) / segments;
        const float c = std::cos(a);
        const float sn = std::sin(a);
        for (std::size_t k = 0; k < profile.size(); ++k) {
            const glm::vec2 p = profile[k];
            const glm::vec2 n = normals[k];
            Vertex v;
            v.position = center + rotation * glm::vec3(p.x, p.y * c, p.y * sn);
            v.normal = glm::normalize(rotation * glm::vec3(n.x, n.y * c, n.y * sn));
            v.uv = { static_cast<float>(s) / segments * uvScale, vcoord[k] * uvScale };
            prim.vertices.push_back(v);
        }
    }
    for (int s = 0; s < segments; ++s) {
        for (std::uint32_t k = 0; k + 1 < ringSize; ++k) {
            const std::uint32_t a = base + static_cast<std::uint32_t>(s) * ringSize + k;
            const std::uint32_t b = a + ringSize;
            // Where a profile point has radius 0 its copies coincide in all rings; AddTriangle
            // drops the collapsed half of such a quad.
            AddTriangle(prim, a, b, b + 1);
            AddTriangle(prim, a, b + 1, a + 1);
        }
    }
}

MeshBuilder::Grid MeshBuilder::MakeGrid(int rows, int cols, const std::function<glm::vec3(int, int)>& point,
                                        const std::function<glm::vec2(int, int)>& uv)
{
    Grid g;
    g.rows = rows;
    g.cols = cols;
    g.points.resize(static_cast<std::size_t>(rows * cols));
    g.uvs.resize(g.points.size());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            g.points[static_cast<std::size_t>(r * cols + c)] = point(r, c);
            g.uvs[static_cast<std::size_t>(r * cols + c)] = uv(r, c);
        }
    // Area-weighted face normals summed at the corners give smooth normals;
    // collapsed quads add nothing.
    std::vector<glm::vec3> acc(g.points.size(), glm::vec3(0.0f));
    // Every quad counts here, including those EmitGrid later leaves out, so shading stays
    // continuous across cut lines. Opposite borders are not joined, even if their points coincide.
    for (int r = 0; r + 1 < rows; ++r)
        for (int c = 0; c + 1 < cols; ++c) {
            const glm::vec3 p00 = g.At(r, c), p10 = g.At(r + 1, c), p11 = g.At(r + 1, c + 1), p01 = g.At(r, c + 1);
            const glm::vec3 n1 = glm::cross(p10 - p00, p11 - p00);
            const glm::vec3 n2 = glm::cross(p11 - p00, p01 - p00);
            // Corners on the p00-p11 diagonal belong to both triangles, the other two to one each.
            // EmitGrid splits along the same diagonal.
            acc[static_cast<std::size_t>(r * cols + c)] += n1 + n2;
            acc[static_cast<std::size_t>((r + 1) * cols + c)] += n1;
            acc[static_cast<std::size_t>((r + 1) * cols + c + 1)] += n1 + n2;
            acc[static_cast<std::size_t>(r * cols + c + 1)] += n2;
        }
    g.normals.resize(g.points.size());
    for (std::size_t i = 0; i < acc.size(); ++i)
        g.normals[i] = SafeNormalize(acc[i], glm::vec3(0, 1, 0));
    return g;
}

void MeshBuilder::EmitGrid(Primitive& prim, const Grid& grid, const std::function<bool(int, int)>& keep,
                           glm::vec3 translate, float offset, bool flip)
{
    // Maps a grid index to its index in the primitive, so kept quads share corners within one call
    // and unused corners are never stored.
    std::unordered_map<int, std::uint32_t> local;
    auto vertexOf = [&](int r, int c) {
        const int key = r * grid.cols + c;
        auto it = local.find(key);
        if (it != local.end())
            return it->second;
        Vertex v;
        const glm::vec3 n = grid.NormalAt(r, c);
        // The offset follows the grid's own normal even when flip is set, so a lining on the inner
        // side needs a negative offset.
        v.position = grid.At(r, c) + translate + n * offset;
        // Reversing the normal is enough to flip the face, as AddTriangle winds to match it.
        v.normal = flip ? -n : n;
        v.uv = grid.uvs[static_cast<std::size_t>(key)];
        const auto idx = AddVertex(prim, v);
        local.emplace(key, idx);
        return idx;
    };
    for (int r = 0; r + 1 < grid.rows; ++r)
        for (int c = 0; c + 1 < grid.cols; ++c) {
            if (!keep(r, c))
                continue;
            const auto a = vertexOf(r, c), b = vertexOf(r + 1, c), d = vertexOf(r + 1, c + 1), e = vertexOf(r, c + 1);
            AddTriangle(prim, a, b, d);
            AddTriangle(prim, a, d, e);
        }
}

}
