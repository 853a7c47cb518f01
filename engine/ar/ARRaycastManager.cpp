/*
 * Answers raycasts by intersecting the ray with each tracked plane mathematically, without the
 * physics colliders. The screen overload turns the point into a ray through a camera and hands it
 * to the world-ray overload, which classifies and sorts the hits.
 */
#include "engine/ar/ARRaycastManager.h"

#include "engine/ar/ARPlane.h"
#include "engine/ar/ARPlaneManager.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace engine {

bool ARRaycastManager::Raycast(Vec2 screenPoint, std::vector<ARRaycastHit>& hits, TrackableType types) const
{
    // Cleared here too, so a missing camera does not leave old hits in the caller's list.
    hits.clear();
    Camera* eye = camera ? camera.Get() : Camera::Main(GetWorld());
    return eye && Raycast(eye->ScreenPointToRay(screenPoint), hits, types);
}

bool ARRaycastManager::Raycast(const Ray& ray, std::vector<ARRaycastHit>& hits, TrackableType types) const
{
    hits.clear();
    const ARPlaneManager* planes = GetComponent<ARPlaneManager>();
    if (!planes) {
        planes = GetWorld().FindObjectOfType<ARPlaneManager>();
    }
    if (!planes || !HasAny(types, TrackableType::Planes)) {
        return false;
    }
    // Unit length makes the computed distance a world length, whatever the length of the ray's
    // direction.
    const Vec3 direction = glm::normalize(ray.direction);
    for (ARPlane* plane : planes->Trackables()) {
        const Transform& t = plane->GetTransform();
        const Vec3 normal = t.Up();
        const float facing = glm::dot(direction, normal);
        // Skips rays parallel to the plane or coming from behind, which also keeps the division
        // below away from zero.
        if (facing >= -Math::Epsilon) {
            continue;
        }
        // From 1.5 above a level floor with facing -0.6, this is -1.5 / -0.6 = 2.5 along the ray.
        const float distance = glm::dot(t.Position() - ray.origin, normal) / facing;
        if (distance < 0.0f) {
            continue;
        }
        const Vec3 point = ray.origin + direction * distance;
        // The outline of a simulated plane is its rectangle, so polygon and bounds agree.
        const Vec3 local = glm::inverse(t.Rotation()) * (point - t.Position());
        const Vec2 extents = plane->Extents();
        const bool inside = std::abs(local.x) <= extents.x && std::abs(local.z) <= extents.y;
        TrackableType hitType = TrackableType::None;
        // The first matching kind wins. A point outside the rectangle can still count as
        // PlaneEstimated if that flag was asked for.
        if (inside && HasAny(types, TrackableType::PlaneWithinPolygon)) {
            hitType = TrackableType::PlaneWithinPolygon;
        } else if (inside && HasAny(types, TrackableType::PlaneWithinBounds)) {
            hitType = TrackableType::PlaneWithinBounds;
        } else if (HasAny(types, TrackableType::PlaneEstimated)) {
            hitType = TrackableType::PlaneEstimated;
        } else {
            continue;
        }
        hits.push_back({ plane->TrackableId(), { point, t.Rotation() }, distance, hitType, Ref<ARPlane>(plane) });
    }
    std::sort(hits.begin(), hits.end(), [](const ARRaycastHit& a, const ARRaycastHit& b) { return a.distance < b.distance; });
    return !hits.empty();
}

}
