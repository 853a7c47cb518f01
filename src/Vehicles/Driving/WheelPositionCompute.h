#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
class SceneObject;
class WheelCollider;
}

// Puts a tyre on its spring: each frame the height of `target` (which the
// car's controller keeps on the wheel's pose) becomes a position along a
// suspension animation, which the animator shows at that point instead of
// playing it. 0 is half the suspension travel down, 0.5 the rest, 1 half
// the travel up.
class WheelPositionCompute : public engine::Component {
public:
    // The animation state each layer holds, scrubbed rather than played.
    static constexpr const char* StateName = "Travel";

    // The position for a target at `height`: outside the travel it goes past 0 or 1.
    float PositionAt(float height) const;

    float initPosition { 0.0f };
    engine::Ref<engine::WheelCollider> wheel;
    float position { 0.5f };
    engine::Ref<engine::SceneObject> target;
    engine::Ref<engine::Animator> animator;
    int animationLayer { 0 };
    // Keeps `position` as set from outside.
    bool forcePos { false };
    float offset { 0.0f };

protected:
    void Start() override;
    // After the animator's own step, so the scrubbed pose is the one drawn.
    void LateUpdate() override;
};
