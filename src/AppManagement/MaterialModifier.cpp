/*
 * Captures each material's colour and mode at start, then tints, fades or restores the materials
 * by index against those two parallel lists. The renderer reference is taken at start too, and
 * while it is empty the colour calls do nothing.
 */
#include "AppManagement/MaterialModifier.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace {

// Blend factors in the renderer's numbering: source alpha, one minus source alpha.
constexpr int BlendSrcAlpha = 5;
constexpr int BlendOneMinusSrcAlpha = 10;
constexpr float FadeMode = 2.0f;

}

void MaterialModifier::Start()
{
    mesh = engine::Ref<engine::MeshRenderer>(GetComponent<engine::MeshRenderer>());
    // Both lists are rebuilt together so that entry i of each belongs to material i.
    initialColor.clear();
    initialMode.clear();
    if (auto* renderer = mesh.Get()) {
        for (const auto& material : renderer->Materials()) {
            initialColor.push_back(material->GetMainColor());
            initialMode.push_back(material->GetFloat("_Mode"));
        }
    }
}

void MaterialModifier::SetMaterialMode(engine::Material& material, float modeValue)
{
    material.SetFloat("_Mode", modeValue);
    material.SetInt("_SrcBlend", BlendSrcAlpha);
    material.SetInt("_DstBlend", BlendOneMinusSrcAlpha);
    material.DisableKeyword("_ALPHATEST_ON");
    material.EnableKeyword("_ALPHABLEND_ON");
    material.DisableKeyword("_ALPHAPREMULTIPLY_ON");
}

void MaterialModifier::SetColor(engine::Color color)
{
    if (auto* renderer = mesh.Get()) {
        for (const auto& material : renderer->Materials()) {
            // This replaces the alpha as well, so a fade already applied is overwritten until the
            // next SetAlpha.
            material->SetMainColor(color);
        }
    }
}

void MaterialModifier::ResetColor()
{
    auto* renderer = mesh.Get();
    if (!renderer) {
        return;
    }
    const auto& materials = renderer->Materials();
    // Materials added after start have no initial values and are left alone.
    for (size_t i = 0; i < materials.size() && i < initialColor.size(); ++i) {
        materials[i]->SetMainColor(initialColor[i]);
        SetMaterialMode(*materials[i], initialMode[i]);
    }
}

void MaterialModifier::SetAlpha(float value)
{
    auto* renderer = mesh.Get();
    if (!renderer) {
        return;
    }
    const auto& materials = renderer->Materials();
    for (size_t i = 0; i < materials.size() && i < initialColor.size(); ++i) {
        // Starting from the current colour keeps a tint from SetColor; a fade changes just the
        // alpha.
        engine::Color color = materials[i]->GetMainColor();
        if (value >= 1.0f) {
            color.a = initialColor[i].a;
            materials[i]->SetMainColor(color);
            SetMaterialMode(*materials[i], initialMode[i]);
        } else {
            // Scaling the initial alpha, not the current one, keeps repeated calls from
            // compounding: an initial 0.8 with value 0.5 gives 0.4 however often it is called.
            color.a = initialColor[i].a * value;
            materials[i]->SetMainColor(color);
            SetMaterialMode(*materials[i], FadeMode);
        }
    }
    // At 0 or below the mesh is not drawn at all; a later value such as 0.01 turns the renderer on
    // again.
    renderer->SetEnabled(value >= 1.0f || value > 0.0f);
}
