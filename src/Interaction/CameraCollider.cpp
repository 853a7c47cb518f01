/*
 * Turns the nearness of the car's tagged volumes to the camera into the mask's opacity. Trigger
 * entries only add to the list; Update then scans it each frame, measures the distance to each
 * volume with ClosestPoint and keeps the largest value. Start must have read the detection
 * volume's own scale before Update multiplies it.
 */
#include "Interaction/CameraCollider.h"

#include "engine/core/SceneObject.h"
#include "engine/physics/Collider.h"
#include "engine/render/Bounds.h"
#include "engine/render/MeshFilter.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

void CameraCollider::Start()
{
    if (auto* detection = detectionCollider.Get()) {
        initColliderScale = detection->GetTransform().LocalScale();
    }
}

void CameraCollider::OnTriggerEnter(engine::SceneObject& other)
{
    // forceHide only bars new entries; volumes already listed go on counting.
    if (forceHide || other.Tag() != HideTag) {
        return;
    }
    engine::Ref<engine::SceneObject> entered(&other);
    if (std::find(colliders.begin(), colliders.end(), entered) != colliders.end()) {
        return;
    }
    colliders.push_back(std::move(entered));
}

void CameraCollider::OnTriggerEnter(engine::Collider& other) { OnTriggerEnter(other.Owner()); }

void CameraCollider::Reset()
{
    // The message is not touched here: with the list empty, the next Update computes 0 and hides
    // it.
    if (auto* hider = cameraHider.Get()) {
        hider->alpha = 0.0f;
    }
    colliders.clear();
}

engine::Vec3 CameraCollider::ClosestPoint(const engine::SceneObject& volume, engine::Vec3 point)
{
    engine::Bounds box { engine::Vec3 { 0.0f }, engine::Vec3 { 0.5f } };
    if (auto* filter = volume.GetComponent<engine::MeshFilter>(); filter && filter->mesh) {
        box = filter->mesh->bounds;
    }
    // Clamping in the volume's own space is exact for a box under a
    // rotation and a per-axis scale.
    const auto& t = volume.GetTransform();
    engine::Vec3 local = glm::clamp(t.InverseTransformPoint(point), box.Min(), box.Max());
    return t.TransformPoint(local);
}

void CameraCollider::Update()
{
    if (auto* root = modelRoot.Get()) {
        if (auto* detection = detectionCollider.Get()) {
            // Computed from the starting scale each time, so the factor does not build up from
            // frame to frame.
            detection->GetTransform().SetLocalScale(initColliderScale * root->GetTransform().LocalScale().x);
        }
    }

    const auto& camera = GetTransform();
    const engine::Vec3 eye = camera.Position();
    const engine::Vec3 forward = camera.Forward();
    const float reach = camera.LocalScale().x;
    float opacity = 0.0f;
    for (auto it = colliders.begin(); it != colliders.end(); ++it) {
        auto* volume = it->Get();
        if (!volume) {
            // The mask keeps its value this frame; the next frame scans the rest.
            colliders.erase(it);
            return;
        }
        engine::Vec3 p = ClosestPoint(*volume, eye);
        float d = glm::distance(p, eye);
        float value;
        if (glm::dot(p - eye, forward) > 0.0f) {
            // With reach 0.5, a distance of 0.1 gives 0.8 and 0.05 gives 0.9; beyond the reach the
            // value is negative and loses to opacity's starting 0.
            value = reach > 0.0f ? 1.0f - d / reach : 0.0f;
        } else {
            // An eye inside the volume is its own closest point, so the dot product is 0 and the
            // case lands here.
            value = d == 0.0f ? 1.0f : 0.0f;
        }
        opacity = std::max(opacity, value);
    }
    if (auto* hider = cameraHider.Get()) {
        hider->alpha = opacity;
    }
    if (auto* shown = message.Get()) {
        shown->SetActive(opacity > MessageThreshold);
    }
}
