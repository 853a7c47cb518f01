#include "ModelView.h"

#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/ImageCodec.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {

constexpr int WarmUpFrames = 5;
constexpr float FieldOfView = 30.0f;
// Share of the view the model may fill.
constexpr float Margin = 0.9f;

// The combined world box of every mesh of the model; nothing without meshes.
std::optional<Bounds> ModelBounds(SceneObject& root)
{
    std::optional<Bounds> box;
    for (auto* r : root.GetComponentsInChildren<MeshRenderer>()) {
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

// A directional light shining from `from` toward the origin.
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

int RunModelView(const std::filesystem::path& glb, const std::filesystem::path& screenshot, int width, int height)
{
    World world;
    World::Scope scope(world);
    Runtime runtime(world);

    RendererOptions options;
    options.headless = true;
    options.width = width;
    options.height = height;
    Renderer* renderer = Renderer::Install(world, options);
    if (!renderer) {
        Log::Error("[ModelView] no renderer");
        return 1;
    }
    auto model = GltfImporter::ImportGlbFile(glb);
    if (!model) {
        Log::Error("[ModelView] cannot load " + glb.string());
        return 1;
    }
    SceneObject& root = model->Instantiate(nullptr);
    // A car's own lamps light it at night only (its car component switches
    // them); the studio shot is a day shot.
    for (auto* lamp : root.GetComponentsInChildren<Light>(true)) {
        lamp->SetEnabled(false);
    }
    const Bounds box = ModelBounds(root).value_or(Bounds { Vec3(0.0f), Vec3(0.5f) });
    const Vec3 center = box.center;
    const float radius = std::max(glm::length(box.extents), 0.01f);

    // Studio: a soft sky gradient, trilight ambient, and three lights.
    auto& settings = RenderSettings::Of(world);
    settings.ambientMode = AmbientMode::Trilight;
    settings.ambientSkyColor = { 0.62f, 0.66f, 0.72f, 1.0f };
    settings.ambientEquatorColor = { 0.48f, 0.48f, 0.50f, 1.0f };
    settings.ambientGroundColor = { 0.24f, 0.23f, 0.22f, 1.0f };
    settings.environment.zenithColor = { 0.36f, 0.42f, 0.52f, 1.0f };
    settings.environment.horizonColor = { 0.86f, 0.87f, 0.89f, 1.0f };
    settings.environment.groundColor = { 0.30f, 0.30f, 0.31f, 1.0f };
    AddLight(world, "Key Light", { -1.0f, 1.6f, 1.2f }, { 1.0f, 0.97f, 0.92f, 1.0f }, 1.1f, LightShadows::Soft);
    AddLight(world, "Fill Light", { 1.5f, 0.6f, 0.8f }, { 0.85f, 0.9f, 1.0f, 1.0f }, 0.35f, LightShadows::None);
    AddLight(world, "Rim Light", { 0.3f, 1.0f, -1.5f }, { 1.0f, 1.0f, 1.0f, 1.0f }, 0.8f, LightShadows::None);

    // Ground: a plane just under the model, wide enough that its edge stays out of view.
    SceneObject& ground = world.CreateObject("Ground");
    ground.GetTransform().SetPosition({ center.x, box.Min().y - 0.002f, center.z });
    ground.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(Mesh::Plane(std::max(radius * 80.0f, 40.0f)));
    auto floor = std::make_shared<Material>("Standard");
    floor->name = "Studio Floor";
    floor->SetColor("_Color", { 0.55f, 0.55f, 0.56f, 1.0f });
    floor->SetFloat("_Smoothness", 0.05f);
    floor->SetFloat("_Metallic", 0.0f);
    auto& floorRenderer = ground.AddComponent<MeshRenderer>();
    floorRenderer.SetSharedMaterial(floor);
    // The floor only receives: as a caster it would stretch the shadow map over the whole plane.
    floorRenderer.castShadows = false;

    // Camera: three-quarter front (models face +z), far enough for the
    // bounding sphere to fit the narrower of the two fields of view.
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    auto& camera = eye.AddComponent<Camera>();
    camera.fieldOfView = FieldOfView;
    camera.clearFlags = CameraClearFlags::Skybox;
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const float tanV = std::tan(FieldOfView * 0.5f * Math::Deg2Rad) * Margin;
    const float tanH = tanV * aspect;
    const Vec3 direction = glm::normalize(Vec3 { 0.75f, 0.38f, 1.0f });
    const Quat look = Math::LookRotation(-direction);
    // The nearest distance at which every corner of the box is in view: a
    // corner at (x, y, z) in the camera's axes, seen from d along -z, needs
    // d >= |x| / tanH - z and d >= |y| / tanV - z.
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

    for (int i = 0; i < WarmUpFrames; ++i) {
        runtime.Step(1.0f / 60.0f);
    }
    auto image = renderer->CaptureScreen();
    if (!image || image->IsEmpty()) {
        Log::Error("[ModelView] nothing was drawn");
        return 1;
    }
    if (screenshot.has_parent_path()) {
        std::error_code ec;
        std::filesystem::create_directories(screenshot.parent_path(), ec);
    }
    if (!ImageCodec::WritePng(*image, screenshot)) {
        Log::Error("[ModelView] cannot write " + screenshot.string());
        return 1;
    }
    Log::Info("[ModelView] wrote " + screenshot.string());
    return 0;
}
