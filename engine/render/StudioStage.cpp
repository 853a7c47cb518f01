/*
 * Builds a lit stage around a bounding box and keeps a camera framed on it. ModelBounds supplies a
 * box, Frame turns box, options and aspect into a pose with clip planes, and Build sets the
 * lighting, lights, floor and camera. Build also leaves a StudioFraming on the camera, holding the
 * pose it used. That component runs Frame again when the aspect or box changes, and compares the
 * camera with the remembered pose to decide whether it may move it.
 */
#include "engine/render/StudioStage.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSettings.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A directional light shining from `from` toward the origin.
void AddLight(World& world, const char* name, Vec3 from, Color color, float intensity, LightShadows shadows)
{
    SceneObject& o = world.CreateObject(name);
    // Only the direction of `from` counts, since its length is normalised away; it must not be
    // zero.
    o.GetTransform().SetRotation(Math::LookRotation(-glm::normalize(from)));
    auto& light = o.AddComponent<Light>();
    light.type = LightType::Directional;
    light.color = color;
    light.intensity = intensity;
    light.shadows = shadows;
}

}

// Skipping goes by each renderer's own object name, so children of a skipped object still count.
// The result is empty when no renderer left has bounds.
std::optional<Bounds> StudioStage::ModelBounds(SceneObject& root, std::string_view skip)
{
    std::optional<Bounds> box;
    for (auto* r : root.GetComponentsInChildren<MeshRenderer>()) {
        if (!skip.empty() && r->Owner().Name() == skip) {
            continue;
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

StudioStage::Framing StudioStage::Frame(const Bounds& box, const Options& options, float aspect)
{
    // Half the box's diagonal, with a floor so that a box of no size still gives usable clip
    // planes.
    const float radius = std::max(glm::length(box.extents), 0.01f);
    // The margin narrows the view used for fitting, not the camera's: 30 degrees and 0.9 give
    // tan(15°) * 0.9, about 0.241. Width scales with the aspect, and an aspect of zero or less is
    // treated as square.
    const float tanV = std::tan(options.fieldOfView * 0.5f * Math::Deg2Rad) * options.margin;
    const float tanH = tanV * (aspect > 0.0f ? aspect : 1.0f);
    const Vec3 direction = glm::normalize(options.viewDirection);
    const Quat look = Math::LookRotation(-direction);
    // The nearest distance at which every corner of the box is in view: a
    // corner at (x, y, z) in the camera's axes, seen from d along -z, needs
    // d >= |x| / tanH - z and d >= |y| / tanV - z.
    float distance = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        // Each bit of the number picks one sign: corner 5 (binary 101) is +x, -y, +z.
        const Vec3 offset { (corner & 1) ? box.extents.x : -box.extents.x, (corner & 2) ? box.extents.y : -box.extents.y,
            (corner & 4) ? box.extents.z : -box.extents.z };
        // The inverse rotation brings the corner into the camera's axes, where +z points away from
        // the camera, so near corners have negative z and push it back. For half extents of 1, a
        // view along z, a square aspect and the default options, that is 1 / 0.241 + 1, about
        // 5.15.
        const Vec3 p = glm::inverse(look) * offset;
        distance = std::max({ distance, std::abs(p.x) / tanH - p.z, std::abs(p.y) / tanV - p.z });
    }
    Framing framing;
    framing.pose = { box.center + direction * distance, look };
    // Half the gap between the camera and the sphere around the box: (5.15 - 1.73) / 2, about
    // 1.71. A wide view can put the camera inside that sphere, and then the 0.01 floor applies.
    framing.nearClipPlane = options.nearClipPlane.value_or(std::max(0.01f, (distance - radius) * 0.5f));
    framing.farClipPlane = distance + radius * 90.0f;
    return framing;
}

Camera& StudioStage::Build(World& world, const Bounds& box, const Options& options)
{
    const Vec3 center = box.center;
    const float radius = std::max(glm::length(box.extents), 0.01f);

    auto& settings = RenderSettings::Of(world);
    // These are the world's shared settings, so they replace whatever lighting the world had.
    settings.ambientMode = AmbientMode::Trilight;
    settings.ambientSkyColor = { 0.66f, 0.70f, 0.76f, 1.0f };
    settings.ambientEquatorColor = { 0.50f, 0.50f, 0.52f, 1.0f };
    settings.ambientGroundColor = { 0.24f, 0.23f, 0.22f, 1.0f };
    settings.environment.zenithColor = { 0.42f, 0.47f, 0.56f, 1.0f };
    settings.environment.horizonColor = { 0.90f, 0.91f, 0.92f, 1.0f };
    settings.environment.groundColor = { 0.34f, 0.34f, 0.35f, 1.0f };
    settings.imageLighting = true;
    // The key stands on the camera's side, a little to its right and above,
    // so the side in view is lit and the shadow falls behind the model.
    const Vec3 view = glm::normalize(options.viewDirection);
    // The key subtracts this vector and the fill adds it, which puts them on opposite sides of the
    // view. The view direction must not be vertical: the cross product would be zero and have no
    // direction.
    const Vec3 side = glm::normalize(glm::cross(Vec3(0.0f, 1.0f, 0.0f), view));
    AddLight(world, "Key Light", view * 0.8f - side * 0.7f + Vec3(0.0f, 1.4f, 0.0f), { 1.0f, 0.97f, 0.92f, 1.0f }, 0.55f, LightShadows::Soft);
    AddLight(world, "Fill Light", side * 1.2f + view * 0.3f + Vec3(0.0f, 0.5f, 0.0f), { 0.85f, 0.9f, 1.0f, 1.0f }, 0.2f, LightShadows::None);
    // Fixed in world space, unlike the other two: it comes from behind a model facing +z, whatever
    // the view direction.
    AddLight(world, "Rim Light", { 0.3f, 1.0f, -1.5f }, { 1.0f, 1.0f, 1.0f, 1.0f }, 0.5f, LightShadows::None);

    // Floor: just under the model and wide enough that its edge stays out of view.
    SceneObject& ground = world.CreateObject("Ground");
    // The small gap keeps the floor from sharing a plane with the model's underside, where the two
    // would flicker.
    ground.GetTransform().SetPosition({ center.x, box.Min().y - 0.002f, center.z });
    ground.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(Mesh::Plane(std::max(radius * 80.0f, 40.0f)));
    auto floor = std::make_shared<Material>("Standard");
    floor->name = "Studio Floor";
    floor->SetColor("_Color", options.floorColor);
    floor->SetFloat("_Smoothness", 0.05f);
    floor->SetFloat("_Metallic", 0.0f);
    auto& floorRenderer = ground.AddComponent<MeshRenderer>();
    floorRenderer.SetSharedMaterial(floor);
    // The floor only receives: as a caster it would stretch the shadow map over the whole plane.
    floorRenderer.castShadows = false;

    SceneObject& eye = world.CreateObject("Main Camera");
    eye.SetTag("MainCamera");
    auto& camera = eye.AddComponent<Camera>();
    camera.fieldOfView = options.fieldOfView;
    camera.clearFlags = CameraClearFlags::Skybox;
    // The aspect comes from the requested picture size; if the camera's real aspect differs,
    // LateUpdate frames again.
    const float aspect = static_cast<float>(options.width) / static_cast<float>(std::max(options.height, 1));
    const Framing framing = Frame(box, options, aspect);
    eye.GetTransform().SetPositionAndRotation(framing.pose.position, framing.pose.rotation);
    camera.nearClipPlane = framing.nearClipPlane;
    camera.farClipPlane = framing.farClipPlane;
    auto& keeper = eye.AddComponent<StudioFraming>();
    keeper.box = box;
    keeper.options = options;
    // Recording the aspect and pose just used makes the camera count as home from the start.
    // Without them the first LateUpdate would take it for one that somebody had moved.
    keeper.framedAspect_ = aspect;
    keeper.framedPose_ = framing.pose;
    return camera;
}

void StudioFraming::Frame() { Refresh(true); }

void StudioFraming::SetBox(const Bounds& newBox)
{
    // Asked before the box changes, because IsHome measures against the old box and the old pose,
    // and Refresh overwrites that pose.
    const bool home = IsHome();
    box = newBox;
    Refresh(home);
}

void StudioFraming::Refresh(bool move)
{
    auto* camera = GetComponent<Camera>();
    if (!camera) {
        return;
    }
    framedAspect_ = camera->Aspect();
    // The camera's present field of view replaces the stored one. A change to it alone triggers
    // nothing; it is picked up at the next framing.
    options.fieldOfView = camera->fieldOfView;
    const auto framing = StudioStage::Frame(box, options, framedAspect_);
    // Updated even when the camera stays put, so home is now the new pose and not the one it was
    // moved from.
    framedPose_ = framing.pose;
    if (move) {
        GetTransform().SetPositionAndRotation(framing.pose.position, framing.pose.rotation);
        camera->nearClipPlane = framing.nearClipPlane;
        camera->farClipPlane = framing.farClipPlane;
    }
    // Raised last, so listeners find the camera already in place.
    framed(framedPose_);
}

bool StudioFraming::IsHome() const
{
    const auto& t = GetTransform();
    // The position tolerance grows with distance: 0.0005 at 5 units, and never less than 0.0001.
    const float scale = std::max(glm::length(framedPose_.position - box.center), 1.0f);
    // A quaternion and its negative are the same rotation, hence the absolute value. The limit
    // allows a turn of about 0.16 degrees.
    return glm::length(t.Position() - framedPose_.position) <= 1e-4f * scale
        && std::abs(glm::dot(t.Rotation(), framedPose_.rotation)) >= 1.0f - 1e-6f;
}

void StudioFraming::LateUpdate()
{
    auto* camera = GetComponent<Camera>();
    if (!camera) {
        return;
    }
    const float aspect = camera->Aspect();
    // Relative tolerance, so rounding does not reframe every frame, while one more pixel of width
    // at 1280x720 does.
    if (std::abs(aspect - framedAspect_) <= 1e-4f * framedAspect_) {
        return;
    }
    // A camera moved by someone else stays put; only the framing is brought up to date.
    Refresh(IsHome());
}

}
