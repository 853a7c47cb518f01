#include "Vehicles/Driving/WheelPositionCompute.h"

#include "engine/anim/Animator.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"

void WheelPositionCompute::Start()
{
    if (auto* t = target.Get()) {
        initPosition = t->GetTransform().LocalPosition().y;
    }
    wheel = Owner().GetComponentInChildren<engine::WheelCollider>(true);
}

float WheelPositionCompute::PositionAt(float height) const
{
    const auto* w = wheel.Get();
    const float halfTravel = w ? 0.5f * w->suspensionDistance : 0.0f;
    // A wheel without travel stays at rest rather than dividing by nothing.
    if (halfTravel <= 0.0f) {
        return 0.5f;
    }
    return 0.5f + 0.5f * (height - initPosition) / halfTravel;
}

void WheelPositionCompute::LateUpdate()
{
    if (!forcePos) {
        if (auto* t = target.Get()) {
            position = PositionAt(t->GetTransform().LocalPosition().y);
        }
    }
    // A model without the suspension state is left alone, rather than warned about each frame.
    if (auto* a = animator.Get(); a && a->HasState(animationLayer, StateName)) {
        a->Play(StateName, animationLayer, offset + position);
    }
}
