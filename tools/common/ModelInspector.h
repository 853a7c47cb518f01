#pragma once

#include <glm/glm.hpp>
#include <tiny_gltf.h> // glTF parse

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// Reads back a written car model to check what it holds: its bounding box,
// triangle count, and whether its normals are sane. Used by the generator's
// --check run and by the tests.
class ModelInspector {
public:
    struct Stats {
        glm::vec3 min { 0.0f };       // glTF space, metres
        glm::vec3 max { 0.0f };
        std::size_t triangles { 0 };  // drawn triangles, every instance counted
        // Triangles whose counter-clockwise face agrees with their vertex normals.
        double windingAgreement { 0.0 };
        // Signed volume (m^3) enclosed by the outer panels under the "Body"
        // node: positive, near the car's volume, when their faces point out.
        double bodyVolume { 0.0 };
        // Largest deviation of a normal's length from 1.
        float normalLengthError { 0.0f };
    };

    static std::optional<tinygltf::Model> LoadGlb(const std::string& path, std::string* error);
    static std::optional<tinygltf::Model> LoadGlb(const std::vector<std::uint8_t>& bytes, std::string* error);

    // Mesh nodes under a node named in `skip` (and that node) are left out of
    // the bounds, e.g. the shadow and the accessories.
    static Stats Inspect(const tinygltf::Model& model, const std::vector<std::string>& skip = {});

    // The node at a "/"-separated path of names below the scene's first root
    // node ("" is that root); -1 when there is none.
    static int FindNode(const tinygltf::Model& model, const std::string& path);
    static glm::mat4 LocalMatrix(const tinygltf::Node& node);
    static std::vector<float> ReadFloats(const tinygltf::Model& model, int accessor);
    static std::vector<std::uint32_t> ReadIndices(const tinygltf::Model& model, int accessor);
};

}
