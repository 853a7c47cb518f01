#include "contentgen/CarPhotographer.h"
#include "samplegen/CarModelBuilder.h"

#include "engine/anim/Animator.h"
#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/platform/GlContext.h"
#include "engine/render/Renderer.h"
#include "engine/render/StudioStage.h"

#include <algorithm>
#include <set>

using namespace engine;

namespace tools {

namespace {

constexpr float FieldOfView = 26.0f;
// Share of the picture the car may fill: the cards crop their pictures a little.
constexpr float Margin = 1.0f;

Color ToColor(glm::vec4 c)
{
    return { c.x, c.y, c.z, c.w };
}

// The same properties the showroom's car writes for a paint.
void ApplyPaint(Material& m, const ContentSource::Paint& p)
{
    m.SetColor("_Color", ToColor(p.baseColor));
    m.SetColor("_BaseColor", ToColor(p.baseColor));
    m.SetColor("_FresnelColor", ToColor(p.colorFresnel));
    m.SetColor("_FresnelColor2", ToColor(p.colorFresnel2));
    m.SetFloat("_Fresnel_Power", p.fresnelPower);
    m.SetFloat("_Fresnel_Power2", p.fresnelPower2);
    m.SetFloat("_Metallic", p.metallic);
    m.SetFloat("_Fresnel_Metallic", p.metallic);
    m.SetFloat("_Glossiness", p.glossiness);
    m.SetFloat("_Smoothness", p.glossiness);
    m.SetFloat("_Coat_Value", p.clearCoat);
    m.SetFloat("_Dust", p.dust);
    m.SetVector("_Tiling_Flakes", { p.tilingFlakes.x, p.tilingFlakes.y, 0.0f, 0.0f });
    m.SetFloat("_Fresnel_Flakes", p.fresnelFlakes);
    m.SetColor("_FlakesColor", ToColor(p.colorFlakes));
    m.SetFloat("_FlakesBumpStrength", p.flakesBumpStrenght);
}

SceneObject* FindDescendant(SceneObject& root, const std::string& name)
{
    if (root.Name() == name) {
        return &root;
    }
    for (size_t i = 0; i < root.ChildCount(); ++i) {
        if (auto* found = FindDescendant(*root.Child(i), name)) {
            return found;
        }
    }
    return nullptr;
}

// Every object of the tree with one of the names, however often it occurs.
void HideNamed(SceneObject& root, const std::set<std::string>& names)
{
    if (names.count(root.Name())) {
        root.SetActive(false);
    }
    for (size_t i = 0; i < root.ChildCount(); ++i) {
        HideNamed(*root.Child(i), names);
    }
}

}

std::optional<Image> CarPhotographer::Photograph(const std::filesystem::path& glb, const ContentSource::Paint& primary,
                                                 const ContentSource::Paint& secondary, const Shot& shot, std::string& error)
{
    World world;
    World::Scope scope(world);
    Runtime runtime(world);
    // The importer warns about every showroom component it does not know;
    // that is expected here. Keep the lines and show them only on failure.
    world.GetLog().SetEchoToStderr(false);
    world.GetLog().SetCapture(true);
    auto fail = [&](std::string why) {
        for (const auto& line : world.GetLog().CapturedLines()) {
            if (line.find("unknown component type") == std::string::npos) {
                why += "\n  " + line;
            }
        }
        error = std::move(why);
        return std::nullopt;
    };

    RendererOptions options;
    options.headless = true;
    options.width = shot.width;
    options.height = shot.height;
    options.msaaSamples = shot.msaaSamples;
    options.shadowMapSize = 1024;
    Renderer* renderer = InstallPlatformRenderer(world, options);
    if (!renderer) {
        return fail("no headless GL context (EGL with Mesa is needed to draw the car pictures)");
    }
    // The model's animators pose its doors as the showroom does.
    Animator::Register(world);
    auto model = GltfImporter::ImportGlbFile(glb);
    if (!model) {
        return fail("cannot load " + glb.string());
    }
    SceneObject& root = model->Instantiate(nullptr);
    // Day shot: the car's own lamps stay off, and the accessories stay in their box.
    for (auto* lamp : root.GetComponentsInChildren<Light>(true)) {
        lamp->SetEnabled(false);
    }
    if (auto* accessories = FindDescendant(root, "Accessories")) {
        accessories->SetActive(false);
    }
    // A configurable car is shown in its plain version: its sport parts stay
    // off. The hotspots' rings belong to the showroom's view, not to a photo.
    HideNamed(root, { "GrilleSport", "RoofSpoiler", "RimSport", CarModelBuilder::HotspotRingName });
    // Paint every material slot by name; the importer shares one material per
    // glTF material, so each is written once.
    std::set<Material*> painted;
    for (auto* r : root.GetComponentsInChildren<MeshRenderer>(true)) {
        for (const auto& m : r->SharedMaterials()) {
            if (!m || painted.count(m.get())) {
                continue;
            }
            if (m->name == "Paint_Primary") {
                ApplyPaint(*m, primary);
                painted.insert(m.get());
            } else if (m->name == "Paint_Secondary") {
                ApplyPaint(*m, secondary);
                painted.insert(m.get());
            }
        }
    }
    if (painted.empty()) {
        return fail(glb.string() + " has no Paint_Primary or Paint_Secondary material");
    }

    const auto bounds = StudioStage::ModelBounds(root, "Shadow"); // the blob shadow is wider than the car
    if (!bounds) {
        return fail(glb.string() + " has no meshes");
    }
    StudioStage::Options studio;
    studio.width = shot.width;
    studio.height = shot.height;
    studio.fieldOfView = FieldOfView;
    studio.margin = Margin;
    studio.viewDirection = { 0.8f, 0.30f, 1.0f };
    studio.floorColor = { 0.60f, 0.60f, 0.61f, 1.0f };
    StudioStage::Build(world, *bounds, studio);

    for (int i = 0; i < std::max(shot.frames, 1); ++i) {
        runtime.Step(1.0f / 60.0f);
    }
    auto image = renderer->CaptureScreen();
    if (!image || image->IsEmpty()) {
        return fail("nothing was drawn");
    }
    return image;
}

}
