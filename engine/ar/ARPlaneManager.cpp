/*
 * Keeps the child plane objects in step with the one floor the device may report. Enabling
 * registers this component with the device and disabling removes it. Sync destroys planes whose id
 * no longer matches, makes the missing one, then updates its place and size. The children
 * themselves are the record of what is tracked, so no separate list has to be kept in step.
 */
#include "engine/ar/ARPlaneManager.h"

#include "engine/ar/ARPlane.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"

#include <string>

namespace engine {

std::vector<ARPlane*> ARPlaneManager::Trackables() const
{
    std::vector<ARPlane*> planes;
    for (auto* child : Owner().ChildrenSnapshot()) {
        // A child marked for destruction can still be in the snapshot; leaving it out keeps
        // GetPlane from returning a plane that Sync has just removed.
        if (auto* plane = child->GetComponent<ARPlane>(); plane && !child->IsDestroyRequested()) {
            planes.push_back(plane);
        }
    }
    return planes;
}

ARPlane* ARPlaneManager::GetPlane(uint64_t trackableId) const
{
    for (auto* plane : Trackables()) {
        if (plane->TrackableId() == trackableId) {
            return plane;
        }
    }
    return nullptr;
}

void ARPlaneManager::SetTrackablesActive(bool active)
{
    trackablesActive_ = active;
    for (auto* plane : Trackables()) {
        plane->SetVisible(active);
    }
}

void ARPlaneManager::Sync(const std::optional<ARDevice::Plane>& floor)
{
    for (auto* plane : Trackables()) {
        // With no floor every plane goes; with floor 7 reported, a plane with id 6 goes and 7
        // stays.
        if (!floor || plane->TrackableId() != floor->trackableId) {
            Log::Info("[ARPlaneManager] plane removed : " + std::to_string(plane->TrackableId()));
            GetWorld().Destroy(plane->Owner());
        }
    }
    if (!floor) {
        return;
    }
    ARPlane* plane = GetPlane(floor->trackableId);
    if (!plane) {
        // Made once, on the first plane, and shared by later ones.
        if (!material_) {
            // See-through, so the floor's picture shows through where the plane was found.
            material_ = std::make_shared<Material>("Unlit");
            material_->name = "AR Plane";
            material_->SetColor("_Color", { 1.0f, 1.0f, 1.0f, 0.35f });
            material_->SetFloat("_Surface", 1.0f);
        }
        SceneObject& object = GetWorld().CreateObject("ARPlane " + std::to_string(floor->trackableId));
        object.SetParent(&Owner(), false);
        plane = &object.AddComponent<ARPlane>();
        plane->Setup(floor->trackableId, planeLayer, material_);
        // Applied at creation, so a plane found while planes are hidden starts hidden.
        plane->SetVisible(trackablesActive_);
        Log::Info("[ARPlaneManager] plane added : " + std::to_string(floor->trackableId));
    }
    plane->GetTransform().SetLocalPosition(floor->center);
    if (plane->Size() != floor->size) {
        plane->SetSize(floor->size);
    }
}

void ARPlaneManager::OnEnable() { ARDevice::Of(GetWorld()).Add(*this); }

void ARPlaneManager::OnDisable()
{
    if (auto* device = GetWorld().GetService<ARDevice>()) {
        device->Remove(*this);
    }
}

}
