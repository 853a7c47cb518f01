#pragma once

#include "samplegen/MeshData.h"

#include <glm/gtc/quaternion.hpp>

#include <functional>
#include <vector>

namespace tools {

// Shape generators used to assemble the sample cars. Each appends to a
// primitive; normals are smooth and each triangle is wound to agree with
// them, so every generator only has to get the normals right.
class MeshBuilder {
public:
    // A triangle wound so that its face points along its vertices' normals.
    static void AddTriangle(Primitive& prim, std::uint32_t a, std::uint32_t b, std::uint32_t c);
    static std::uint32_t AddVertex(Primitive& prim, const Vertex& v);

    // Box with rounded edges and corners: `radius` is clamped to the smallest
    // half size. `segments` quads per face side.
    static void AddRoundedBox(Primitive& prim, glm::vec3 center, glm::vec3 halfSize, float radius,
                              glm::quat rotation = glm::quat(1, 0, 0, 0), int segments = 6);

    // Surface of revolution about the local x axis. `profile` holds (x, radius)
    // points; normals come from the profile, pointing to its left when walked
    // in order (so order the points with the outside on the left).
    static void AddLathe(Primitive& prim, const std::vector<glm::vec2>& profile, int segments,
                         glm::vec3 center, glm::quat rotation = glm::quat(1, 0, 0, 0), float uvScale = 1.0f);

    // Grid of rows x cols points from `point(row, col)`; normals are averaged
    // from the faces, which face along cross(d/drow, d/dcol). `keep(row, col)`
    // chooses the quads (row..row+1, col..col+1) to emit.
    struct Grid {
        int rows { 0 };
        int cols { 0 };
        std::vector<glm::vec3> points;
        std::vector<glm::vec3> normals;
        std::vector<glm::vec2> uvs;
        glm::vec3 At(int r, int c) const { return points[static_cast<std::size_t>(r * cols + c)]; }
        glm::vec3 NormalAt(int r, int c) const { return normals[static_cast<std::size_t>(r * cols + c)]; }
    };
    static Grid MakeGrid(int rows, int cols, const std::function<glm::vec3(int, int)>& point,
                         const std::function<glm::vec2(int, int)>& uv);
    // Emits the chosen quads of a grid; `offset` moves each vertex along its
    // normal and `flip` turns the faces inside out (inner linings).
    static void EmitGrid(Primitive& prim, const Grid& grid, const std::function<bool(int, int)>& keep,
                         glm::vec3 translate = glm::vec3(0.0f), float offset = 0.0f, bool flip = false);

    // Flat quad facing `normal`, corners in order.
    static void AddQuad(Primitive& prim, glm::vec3 a, glm::vec3 b, glm::vec3 c, glm::vec3 d, glm::vec3 normal);
};

}
