#pragma once

#include "engine/core/Component.h"
#include "engine/render/Bounds.h"
#include "engine/render/Material.h"

#include <memory>
#include <optional>
#include <vector>

namespace engine {

class Mesh;

// Draws the mesh of the MeshFilter on its object, sub-mesh i with material
// i (the last material repeats for extra sub-meshes). Registered with the
// world's render registry while enabled on an active object.
//
// Shared materials are assets that other renderers may hold too. The first
// call to Materials() or GetMaterial() gives this renderer its own copies
// and uses them from then on, so edits through them stay on this renderer.
class MeshRenderer : public Component {
public:
    // Shared materials.
    const std::vector<std::shared_ptr<Material>>& SharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    std::shared_ptr<Material> SharedMaterial() const { return materials_.empty() ? nullptr : materials_[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> material);

    // Per-instance materials (copied from the shared ones on first use).
    const std::vector<std::shared_ptr<Material>>& Materials();
    std::shared_ptr<Material> GetMaterial();
    bool HasInstanceMaterials() const { return instanced_; }

    bool castShadows { true };
    bool receiveShadows { true };

    // The mesh's local bounds through the object's transform; nothing
    // without a mesh.
    std::optional<Bounds> WorldBounds() const;
    const Mesh* GetMesh() const;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    std::vector<std::shared_ptr<Material>> materials_;
    bool instanced_ { false };
};

}
