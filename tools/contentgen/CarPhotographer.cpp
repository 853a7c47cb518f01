#include "contentgen/CarPhotographer.h"

#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>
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

std::optional<Bounds> ModelBounds(SceneObject& root)
{
    std::optional<Bounds> box;
    for (auto* r : root.GetComponentsInChildren<MeshRenderer>()) {
        if (r->Owner().Name() == "Shadow") {
            continue; // wider than the car; framing on it leaves the car small
        }
        if (auto b = r->WorldBounds()) {
            if (box) {
                box->Encapsulate(*b);
            } else {
                box = *b;
            }
        }
    }
    return box;
}

void AddLight(World& world, const char* name, Vec3 from, Color color, float intensity, LightShadows shadows)
{
    SceneObject& o = world.CreateObject(name);
    o.GetTransform().SetRotation(Math::LookRotation(-glm::normalize(from)));
    auto& light = o.AddComponent<Light>();
    light.type = LightType::Directional;
    light.color = color;
    light.intensity = intensity;
    light.shadows = shadows;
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
    Renderer* renderer = Renderer::Install(world, options);
    if (!renderer) {
        return fail("no headless GL context (EGL with Mesa is needed to draw the car pictures)");
    }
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

    const auto bounds = ModelBounds(root);
    if (!bounds) {
        return fail(glb.string() + " has no meshes");
    }
    const Bounds box = *bounds;
    const Vec3 center = box.center;
    const float radius = std::max(glm::length(box.extents), 0.01f);

    auto& settings = RenderSettings::Of(world);
    settings.ambientMode = AmbientMode::Trilight;
    settings.ambientSkyColor = { 0.66f, 0.70f, 0.76f, 1.0f };
    settings.ambientEquatorColor = { 0.50f, 0.50f, 0.52f, 1.0f };
    settings.ambientGroundColor = { 0.24f, 0.23f, 0.22f, 1.0f };
    settings.environment.zenithColor = { 0.42f, 0.47f, 0.56f, 1.0f };
    settings.environment.horizonColor = { 0.90f, 0.91f, 0.92f, 1.0f };
    settings.environment.groundColor = { 0.34f, 0.34f, 0.35f, 1.0f };
    AddLight(world, "Key Light", { -1.0f, 1.6f, 1.2f }, { 1.0f, 0.97f, 0.92f, 1.0f }, 1.15f, LightShadows::Soft);
    AddLight(world, "Fill Light", { 1.5f, 0.6f, 0.8f }, { 0.85f, 0.9f, 1.0f, 1.0f }, 0.4f, LightShadows::None);
    AddLight(world, "Rim Light", { 0.3f, 1.0f, -1.5f }, { 1.0f, 1.0f, 1.0f, 1.0f }, 0.8f, LightShadows::None);

    SceneObject& ground = world.CreateObject("Ground");
    ground.GetTransform().SetPosition({ center.x, box.Min().y - 0.002f, center.z });
    ground.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(Mesh::Plane(std::max(radius * 80.0f, 40.0f)));
    auto floor = std::make_shared<Material>("Standard");
    floor->name = "Studio Floor";
    floor->SetColor("_Color", { 0.60f, 0.60f, 0.61f, 1.0f });
    floor->SetFloat("_Smoothness", 0.05f);
    floor->SetFloat("_Metallic", 0.0f);
    auto& floorRenderer = ground.AddComponent<MeshRenderer>();
    floorRenderer.SetSharedMaterial(floor);
    floorRenderer.castShadows = false;

    // Three-quarter front (models face +z): the nearest distance at which
    // every corner of the box is in view of both fields of view.
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    auto& camera = eye.AddComponent<Camera>();
    camera.fieldOfView = FieldOfView;
    camera.clearFlags = CameraClearFlags::Skybox;
    const float aspect = static_cast<float>(shot.width) / static_cast<float>(std::max(shot.height, 1));
    const float tanV = std::tan(FieldOfView * 0.5f * Math::Deg2Rad) * Margin;
    const float tanH = tanV * aspect;
    const Vec3 direction = glm::normalize(Vec3 { 0.8f, 0.30f, 1.0f });
    const Quat look = Math::LookRotation(-direction);
    float distance = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 offset { (corner & 1) ? box.extents.x : -box.extents.x, (corner & 2) ? box.extents.y : -box.extents.y,
                            (corner & 4) ? box.extents.z : -box.extents.z };
        const Vec3 p = glm::inverse(look) * offset;
        distance = std::max({ distance, std::abs(p.x) / tanH - p.z, std::abs(p.y) / tanV - p.z });
    }
    eye.GetTransform().SetPositionAndRotation(center + direction * distance, look);
    camera.nearClipPlane = std::max(0.01f, (distance - radius) * 0.5f);
    camera.farClipPlane = distance + radius * 90.0f;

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
