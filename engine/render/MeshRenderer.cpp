/*
 * Keeps one material list that starts out shared and is replaced in place by private copies on the
 * first call to Materials. Enabling and disabling put the component in and out of the world's
 * registry, while the mesh and its bounds are looked up afresh on each call.
 */
#include "engine/render/MeshRenderer.h"

#include "engine/core/SceneObject.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderRegistry.h"

namespace engine {

void MeshRenderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials)
{
    materials_ = std::move(materials);
    // The new list counts as shared again, so the next Materials call copies afresh.
    instanced_ = false;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> material)
{
    if (materials_.empty()) {
        materials_.push_back(std::move(material));
    } else {
        materials_[0] = std::move(material);
    }
    instanced_ = false;
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::Materials()
{
    if (!instanced_) {
        for (auto& m : materials_) {
            // Empty slots stay null, and two slots holding one material end up with separate
            // copies.
            if (m) {
                m = std::make_shared<Material>(*m);
            }
        }
        instanced_ = true;
    }
    return materials_;
}

std::shared_ptr<Material> MeshRenderer::GetMaterial()
{
    const auto& list = Materials();
    return list.empty() ? nullptr : list[0];
}

const Mesh* MeshRenderer::GetMesh() const
{
    auto* filter = Owner().GetComponent<MeshFilter>();
    return filter ? filter->mesh.get() : nullptr;
}

std::optional<Bounds> MeshRenderer::WorldBounds() const
{
    const Mesh* mesh = GetMesh();
    if (!mesh) {
        return std::nullopt;
    }
    return mesh->bounds.Transformed(Owner().GetTransform().LocalToWorldMatrix());
}

void MeshRenderer::OnEnable() { RenderRegistry::Add(RenderRegistry::Of(GetWorld()).meshRenderers, this); }

void MeshRenderer::OnDisable()
{
    if (auto* r = RenderRegistry::Find(GetWorld())) {
        RenderRegistry::Remove(r->meshRenderers, this);
    }
}

}
