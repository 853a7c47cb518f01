#pragma once

#include "engine/ar/ARTypes.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

#include <functional>
#include <vector>

namespace engine {
class ARRaycastManager;
class SceneObject;
class World;
}

// Tap to place: a touch that begins on a detected plane places a copy of
// the template there, up to `maxNumberOfObjectsToPlace` copies; after that
// it moves the last one when repositioning is allowed. Every hit raises the
// world's `onPlacedObject`, placed or not, which ends the onboarding hints'
// tap-to-place step.
class PlaceObjectsOnPlane : public engine::Component {
public:
    using PlacedTemplate = std::function<engine::SceneObject&(engine::World&)>;

    // Raised on every touch that hits a plane; one event per world.
    static engine::Event<>& onPlacedObject(engine::World& world);

    PlacedTemplate placedTemplate;
    engine::Ref<engine::SceneObject> spawnedObject;
    // The raycast manager on this object, taken at creation when unset.
    engine::Ref<engine::ARRaycastManager> raycastManager;
    int maxNumberOfObjectsToPlace { 1 };
    int numberOfPlacedObjects { 0 };
    bool canReposition { true };

protected:
    void Awake() override;
    void Update() override;

private:
    std::vector<engine::ARRaycastHit> hits;
};
