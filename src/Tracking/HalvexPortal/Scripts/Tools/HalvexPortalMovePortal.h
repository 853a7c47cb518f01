#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace Orvalis {

// Moves and turns the portal with the keyboard arrows, for lining it up
// with the room by hand. With the left Control key the arrows slide it
// across its own plane; without, left and right turn it around the
// viewer's head and up and down move it along its own forward axis.
class HalvexPortalMovePortal : public engine::Component {
public:
    float rotationSpeed { 40.0f }; // degrees per second
    float translationSpeed { 3.0f }; // units per second
    // The head the portal turns around; found by name when unset.
    engine::Ref<engine::SceneObject> player;

protected:
    void Update() override;
};

}
