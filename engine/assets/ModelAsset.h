#pragma once

#include "engine/assets/ComponentData.h"
#include "engine/core/Math.h"
#include "engine/render/Color.h"
#include "engine/render/Light.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimationClip;
class Material;
class Mesh;
class SceneObject;
class Texture2D;

// A model prefab imported from a .glb: meshes, materials, textures, the node
// tree with local poses and component records, and the animations. Already
// in the showroom's left-handed space. Instantiate copies it into a scene;
// the copies share meshes and materials (renderers copy a material on their
// first per-instance edit).
class ModelAsset {
public:
    struct Node {
        std::string name;
        int parent { -1 };
        std::vector<int> children;
        Vec3 translation { 0.0f };
        Quat rotation { 1.0f, 0.0f, 0.0f, 0.0f };
        Vec3 scale { 1.0f };
        int mesh { -1 };
        // The node's "components" records, each {"type", "fields", "refs"}.
        std::vector<ComponentData> components;
        // A KHR_lights_punctual light on the node.
        struct LightDesc {
            LightType type { LightType::Point };
            Color color { 1.0f, 1.0f, 1.0f, 1.0f };
            float intensity { 1.0f };
            float range { 10.0f };
            float spotAngle { 30.0f };
        };
        std::optional<LightDesc> light;
    };
    struct MeshEntry {
        std::shared_ptr<Mesh> mesh;
        // One material index per sub-mesh (-1: the default material).
        std::vector<int> materials;
    };

    std::string name;
    std::vector<Node> nodes;
    // Nodes of the glTF scene without a parent, in order.
    std::vector<int> roots;
    std::vector<MeshEntry> meshes;
    std::vector<std::shared_ptr<Material>> materials;
    std::vector<std::shared_ptr<Texture2D>> textures;
    std::vector<std::shared_ptr<const AnimationClip>> animations;

    std::shared_ptr<const AnimationClip> FindAnimation(std::string_view clipName) const;
    std::shared_ptr<Texture2D> FindTexture(std::string_view textureName) const;
    std::shared_ptr<Material> FindMaterial(std::string_view materialName) const;

    // Creates the objects under `parent` (a root of the active scene when
    // null) and returns the model root: the scene's only root node, or an
    // object named after the model holding several. Objects get their
    // poses, MeshFilter and MeshRenderer, lights, and the components of
    // their records (see ComponentRegistry for the passes). The tree is
    // built inactive and activated at the end, so every Awake sees the
    // whole model.
    SceneObject& Instantiate(SceneObject* parent) const;
};

}
