#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Geometry as the generator authors it: in the showroom's own space
// (left-handed, +x right, +y up, +z forward, metres). GltfBuilder converts it
// to glTF's right-handed space when it writes the model.
struct Vertex {
    glm::vec3 position { 0.0f };
    glm::vec3 normal { 0.0f, 1.0f, 0.0f };
    glm::vec2 uv { 0.0f };
};

// Triangles are stored so that cross(b - a, c - a) points out of the surface.
struct Primitive {
    std::string material;
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

struct MeshData {
    std::string name;
    std::vector<Primitive> primitives;

    // The primitive drawn with `material`, created on first use.
    Primitive& Part(const std::string& material);
    std::size_t TriangleCount() const;
};

}
