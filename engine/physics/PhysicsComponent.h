#pragma once

#include "engine/core/Component.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

// A component that takes part in its world's physics while it is enabled:
// colliders, rigid bodies and wheels join the PhysicsWorld (made on first
// use) when enabled and leave it when disabled or destroyed.
template<typename Self>
class PhysicsComponent : public Component {
protected:
    void OnEnable() override { GetWorld().template Service<PhysicsWorld>().Add(static_cast<Self&>(*this)); }
    void OnDisable() override
    {
        if (registeredIn_) {
            registeredIn_->Remove(static_cast<Self&>(*this));
        }
    }
    void OnDestroy() override { PhysicsComponent::OnDisable(); }

    // Set by the physics world while this is a member.
    PhysicsWorld* registeredIn_ { nullptr };

private:
    friend class PhysicsWorld;
};

}
