/*
 * Handles at most one plane hit per frame: the first new touch that hits places or moves an
 * object, then raises an event kept with the world, so listeners need no pointer to this
 * component.
 */
#include "Interaction/PlaceObjectsOnPlane.h"

#include "engine/ar/ARRaycastManager.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace {

struct PlacedObjectEvent {
    engine::Event<> event;
};

}

engine::Event<>& PlaceObjectsOnPlane::onPlacedObject(engine::World& world) { return world.Service<PlacedObjectEvent>().event; }

void PlaceObjectsOnPlane::Awake()
{
    if (!raycastManager.Get()) {
        raycastManager = Owner().GetComponent<engine::ARRaycastManager>();
    }
}

void PlaceObjectsOnPlane::Update()
{
    auto* raycast = raycastManager.Get();
    if (!raycast) {
        return;
    }
    for (const auto& touch : GetWorld().GetInput().Touches()) {
        if (touch.phase != engine::TouchPhase::Began || !raycast->Raycast(touch.position, hits, engine::TrackableType::PlaneWithinPolygon)) {
            continue;
        }
        const auto& pose = hits.front().pose;
        // With a maximum of 1, the first tap places a copy and raises the count to 1; the second
        // fails this test and moves that copy. An unset template also falls through to the move.
        if (numberOfPlacedObjects < maxNumberOfObjectsToPlace && placedTemplate) {
            auto& placed = placedTemplate(GetWorld());
            placed.GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
            spawnedObject = &placed;
            ++numberOfPlacedObjects;
        } else if (auto* spawned = spawnedObject.Get(); spawned && canReposition) {
            spawned->GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
        }
        onPlacedObject(GetWorld())();
        return;
    }
}
