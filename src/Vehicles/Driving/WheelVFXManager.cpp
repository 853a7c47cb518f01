/*
 * Update polls the wheel and turns its contact and the car's steering into Play and Stop calls on
 * the particle systems. SetActivate works separately, switching the systems' objects on and off,
 * so hiding them leaves isGrounded untouched.
 */
#include "Vehicles/Driving/WheelVFXManager.h"

#include "Vehicles/Driving/CarController.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"

namespace {

void SetShown(const engine::Ref<engine::ParticleSystem>& system, bool shown)
{
    if (auto* s = system.Get()) {
        s->Owner().SetActive(shown);
    }
}

void SetPlaying(const engine::Ref<engine::ParticleSystem>& system, bool playing)
{
    if (auto* s = system.Get()) {
        if (playing) {
            s->Play();
        } else {
            s->Stop();
        }
    }
}

}

void WheelVFXManager::Start()
{
    car = Owner().GetComponentInParent<CarController>();
}

void WheelVFXManager::SetActivate(bool activate)
{
    for (const auto& system : particlesToActivateOnGround) {
        SetShown(system, activate);
    }
    for (const auto& system : particlesToFollowPosition) {
        SetShown(system, activate);
    }
    SetShown(steeringEffect, activate);
}

void WheelVFXManager::Update()
{
    auto* wheel = wheelCollider.Get();
    // A missing or disabled wheel counts as airborne, which stops the ground systems.
    const bool grounded = wheel && wheel->IsActiveAndEnabled() && wheel->IsGrounded();
    // This is a local position, so a system sits on the wheel only if its parent's frame matches
    // this object's.
    const engine::Vec3 here = GetTransform().LocalPosition();
    for (const auto& system : particlesToFollowPosition) {
        if (auto* s = system.Get()) {
            s->GetTransform().SetLocalPosition(here);
        }
    }
    // Acts on changes only; a wheel in the air from the start triggers no Stop.
    if (grounded != isGrounded) {
        for (const auto& system : particlesToActivateOnGround) {
            SetPlaying(system, grounded);
        }
        isGrounded = grounded;
    }
    // In the air the marks are left as they were: a wheel that lands mid-turn goes on marking.
    if (steeringEffect && grounded) {
        const float angle = car ? car->CurrentSteerAngle() : 0.0f;
        // The comparison is strict: exactly 25 degrees leaves the effect stopped. Without a car
        // the angle is 0, which stops it too.
        SetPlaying(steeringEffect, rotationWay > 0 ? angle > SteerThreshold : angle < -SteerThreshold);
    }
}
