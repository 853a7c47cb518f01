#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class ModelAsset;

// Turns a glTF 2.0 binary (.glb) into a ModelAsset.
//
// WARNING: glTF is right-handed, the showroom's world is left-handed (+z
// forward). We convert here, at import, and never at draw: z of positions,
// normals, tangents and translations is negated, rotations (x, y, z, w)
// become (-x, -y, z, w), and triangles are rewound (indices 1 and 2 swap)
// so they stay clockwise seen from the front. Texture v flips too (glTF
// counts rows from the top, our textures from the bottom); with the mirror
// that keeps the tangents' handedness (w) as it is.
//
// The file comes from outside: every index (nodes, meshes, materials,
// textures, accessors, buffer views, buffers) is checked, accessor types,
// component types, counts and byte ranges are verified, and a file that
// fails gives a null model with a "[GltfImporter] " error. Things that can
// be left out (a texture that does not decode, an unknown shader name, a
// bad animation channel target) are warnings. External files are never
// read: a model refers only to its own binary chunk.
//
// Materials: the glTF metallic-roughness material becomes "Standard" with
// "_Color"/"_BaseColor" (baseColorFactor, converted from glTF's linear
// values to authored sRGB), "_Metallic", "_Smoothness" (1 - roughness),
// "_MainTex"/"_BaseMap", "_MetallicGlossMap", "_BumpMap", "_OcclusionMap",
// "_EmissionColor" (emissiveFactor, likewise converted) and "_EmissionMap";
// BLEND materials get "_Mode" 3. The material extras {"shader": ...,
// "properties": {name: number | [r, g, b(, a)] | [x, y, z, w] |
// "textureName"}} then override the shader and properties as authored
// (arrays go to colours when the name holds "Color", to vectors otherwise).
//
// Node extras {"components": [{"type", "fields", "refs"}]} are kept as
// component records for ModelAsset::Instantiate; KHR_lights_punctual
// lights become Light components. Animations become AnimationClips on node
// paths from the model root; CUBICSPLINE samplers play linearly through
// their key values (tangents dropped), which the showroom's clips never need.
class GltfImporter {
public:
    // Limits on outside models.
    static constexpr size_t MaxElements = 16u << 20; // per accessor
    static constexpr size_t MaxNodes = 65536;
    static constexpr size_t MaxVerticesPerMesh = 16u << 20;

    struct Result {
        std::shared_ptr<ModelAsset> model;
        std::string error;
        std::vector<std::string> warnings;
    };

    // Safe on a worker thread: logs nothing itself.
    static Result Import(std::span<const uint8_t> glb, const std::string& name);

    // Import and log the error and warnings; null on failure. `error` gets
    // the error line too.
    static std::shared_ptr<ModelAsset> ImportGlb(std::span<const uint8_t> glb, const std::string& name, std::string& error);
    static std::shared_ptr<ModelAsset> ImportGlbFile(const std::filesystem::path& path);
};

}
