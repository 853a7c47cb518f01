#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

// One scene object the headset mirrors to the tablets. The scene's list and
// the facade's list hold the same instances, so what one side stores as last
// sent the other reads.
struct SyncedObject {
    bool lastActive { false };
    engine::Vec3 lastPosition { 0.0f };
    engine::Quat lastRotation { 1.0f, 0.0f, 0.0f, 0.0f };
    engine::Ref<engine::SceneObject> sceneObject;
    std::string sceneObjectName;
    // Position changes count and received positions are applied.
    bool checkPosition { true };
    // Received rotations are applied.
    bool checkRotation { true };
    float lastUpdateTime { 0.0f };

    // Visible: above zero opacity when the object carries a canvas group,
    // otherwise its own active flag.
    static bool IsVisible(const engine::SceneObject& object);
};

// The scene's list of mirrored objects; the sync facade takes its entries at
// its start and on every scene load.
class NetworkObjectToSync : public engine::Component {
public:
    std::vector<std::shared_ptr<SyncedObject>> syncObjects;
};
