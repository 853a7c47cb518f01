#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

// Copies another object's world pose onto its own object each frame.
class FollowTransform : public engine::Component {
public:
    // Sets the target and copies its pose at once.
    void SetTarget(engine::SceneObject* object);

    engine::Ref<engine::SceneObject> target;
    bool withRotation { true };

protected:
    void Update() override;

private:
    void Follow();
};
