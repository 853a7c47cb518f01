#pragma once

#include "samplegen/MeshData.h"

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>
#include <tiny_gltf.h> // glTF model and binary writer

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

// Assembles one glTF model. Callers give positions, directions and rotations
// in the showroom's left-handed space (+z forward); this class writes them in
// glTF's right-handed space by negating z (and reversing triangle winding),
// which is exactly what the showroom's importer undoes.
//
// WARNING: so a car authored facing +z faces -z in the written glTF file, and
// a viewpoint authored looking along its local +z looks along its local -z in
// glTF (the glTF camera convention).
class GltfBuilder {
public:
    struct MaterialDesc {
        std::string name;
        glm::vec4 baseColor { 1.0f };
        float metallic { 0.0f };
        float roughness { 0.5f };
        glm::vec3 emissive { 0.0f };
        bool blend { false };
        bool doubleSided { false };
        int baseColorTexture { -1 };
        // Material extras: {"shader": ..., "properties": {...}}.
        std::string shader;
        nlohmann::json properties = nlohmann::json::object();
    };

    GltfBuilder();

    int AddMaterial(const MaterialDesc& desc);
    int MaterialIndex(const std::string& name) const;
    // A PNG stored in the binary buffer, with a texture that samples it.
    int AddTexture(const std::string& name, const std::vector<std::uint8_t>& png);
    int AddMesh(const MeshData& mesh);
    // A node under `parent` (-1: a scene root). Transform in showroom space.
    int AddNode(const std::string& name, int parent, glm::vec3 translation = glm::vec3(0.0f),
                glm::quat rotation = glm::quat(1, 0, 0, 0), int mesh = -1);
    void SetNodeExtras(int node, const nlohmann::json& extras);
    void SetNodeMesh(int node, int mesh);
    // KHR_lights_punctual light on a node; spot lights shine along the node's
    // forward axis.
    void AddLight(int node, const std::string& name, const std::string& type, glm::vec3 color, float intensity,
                  float range = 0.0f, float innerCone = 0.3f, float outerCone = 0.6f);
    // A rotation clip on one node; rotations in showroom space.
    void AddRotationAnimation(const std::string& name, int node, const std::vector<float>& times,
                              const std::vector<glm::quat>& rotations);
    // A translation clip on one node; positions in showroom space.
    void AddTranslationAnimation(const std::string& name, int node, const std::vector<float>& times,
                                 const std::vector<glm::vec3>& positions);

    const tinygltf::Model& Model() const { return model; }
    bool WriteGlb(const std::string& path) const;

    // Conversions into glTF's space.
    static glm::vec3 ToGltf(glm::vec3 v) { return { v.x, v.y, -v.z }; }
    static glm::quat ToGltf(glm::quat q) { return glm::quat(q.w, -q.x, -q.y, q.z); }

private:
    // One linear channel of `path` ("rotation", "translation") on one node, from values already in glTF's space.
    void AddAnimation(const std::string& name, int node, const std::vector<float>& times, const std::vector<float>& values, int type,
                      const std::string& path);
    int AddBufferView(const void* data, std::size_t size, int target);
    int AddAccessor(int bufferView, int componentType, int type, std::size_t count,
                    std::vector<double> minValues = {}, std::vector<double> maxValues = {});

    tinygltf::Model model;
};

}
