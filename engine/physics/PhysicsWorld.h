#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Ray.h"

#include <cstdint>
#include <memory>
#include <vector>

class btDiscreteDynamicsWorld;

namespace engine {

class Collider;
class Rigidbody;
class WheelCollider;

// Layer masks: bit n stands for layer n.
inline constexpr uint32_t AllLayers = 0xffffffffu;
inline constexpr uint32_t LayerBit(int layer) { return layer >= 0 && layer < 32 ? (1u << layer) : 0u; }

struct RaycastHit {
    Vec3 point { 0.0f };
    Vec3 normal { 0.0f };
    float distance { 0.0f };
    Ref<Collider> collider;
};

// The physics of one world, on Bullet: a world service that colliders,
// rigid bodies and wheels join when enabled and leave when disabled. It
// runs in the frame loop's physics phase, once per fixed step, after the
// components' FixedUpdate:
//
//   1. join and part colliders and bodies that changed; rebuild the shapes
//      whose dimensions or scale changed;
//   2. move Bullet's objects to where their transforms now are;
//   3. the wheels cast their rays and push their bodies; added forces apply;
//   4. Bullet steps once by the fixed step;
//   5. the bodies' new poses go to their transforms;
//   6. trigger entries and exits go to the TriggerListeners.
//
// Queries (rays, closest points) see the objects where the last step left
// them, and colliders that joined since then once the next step begins.
class PhysicsWorld {
public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Frame-loop phase and shutdown (see ServiceRegistry).
    void PhysicsStep(float fixedDeltaTime);
    void Shutdown();

    Vec3 Gravity() const { return gravity_; }
    void SetGravity(Vec3 gravity);

    // The nearest hit along the ray within `maxDistance` on the layers of
    // `layerMask`. Triggers are passed through unless `hitTriggers`.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask = AllLayers,
                 bool hitTriggers = false) const;
    // Every hit along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask = AllLayers,
                                       bool hitTriggers = false) const;

    // Bullet's own world, for the benchmark that weighs this layer against it.
    btDiscreteDynamicsWorld& Native();

    // Membership, from the components' enable and disable.
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(WheelCollider& wheel);
    void Remove(WheelCollider& wheel);
    // A collider's dimensions or a body's settings changed.
    void MarkShapeChanged(Collider& collider);
    void MarkBodyChanged(Rigidbody& body);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_ { 0.0f, -9.81f, 0.0f };
};

}
