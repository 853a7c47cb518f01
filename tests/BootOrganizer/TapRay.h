#pragma once

#include "BootOrganizer/TrunkAccesoryGO.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Camera.h"

#include <optional>

// Where a luggage object's tap box shows on `camera`'s screen (x, y in
// pixels, z its depth); nothing when the object has no tap box.
inline std::optional<engine::Vec3> TapBoxOnScreen(const engine::Camera& camera, const engine::SceneObject& object)
{
    auto* box = object.GetComponent<engine::BoxCollider>();
    if (!box) {
        return std::nullopt;
    }
    engine::Vec3 centre;
    engine::Quat turn;
    box->GetWorldPose(centre, turn);
    return camera.WorldToScreenPoint(centre);
}

// Whether the click ray through `screen` meets `object`'s tap box among the
// tap layer's triggers, as a tap in the car view looks for it.
inline bool TapRayMeets(const engine::Camera& camera, engine::Vec3 screen, const engine::SceneObject& object)
{
    const engine::Ray ray = camera.ScreenPointToRay({ screen.x, screen.y });
    for (const auto& hit : engine::Physics::RaycastAll(ray, 100.0f, 1u << TrunkAccesoryGO::TapLayer, true)) {
        if (hit.collider && &hit.collider->Owner() == &object) {
            return true;
        }
    }
    return false;
}
