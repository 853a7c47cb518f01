/*
 * Runs a timed wait and shows its progress on a ring. Display stores a target or a fixed pose and
 * starts Wait, which drives the ring's angle while FixedUpdate keeps the button at that place.
 * EndWait clears both places, and the next FixedUpdate then finds nothing to follow and hides the
 * ring.
 */
#include "UI/WaitButton.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

void WaitButton::Awake()
{
    auto* ring = Owner().Find(RingPath);
    auto* renderer = ring ? ring->GetComponent<engine::MeshRenderer>() : nullptr;
    if (!renderer) {
        engine::Log::Warning(std::string("[WaitButton] No ring renderer at ") + RingPath + " under " + Owner().Name());
        return;
    }
    mat = renderer->GetMaterial();
}

void WaitButton::FixedUpdate()
{
    engine::Vec3 position;
    engine::Quat rotation;
    if (auto* followed = target.Get()) {
        position = followed->GetTransform().Position();
        rotation = followed->GetTransform().Rotation();
    } else if (glm::dot(positionTarget, positionTarget) < 1e-10f) {
        // No target and a position within 0.00001 of the origin mean that no wait has a place, so
        // the ring goes.
        if (auto* ring = ui.Get()) {
            ring->SetActive(false);
        }
        return;
    } else {
        position = positionTarget;
        rotation = rotationTarget;
    }
    auto& t = GetTransform();
    t.SetPositionAndRotation(position, rotation);
    t.SetPosition(t.Position() - t.Forward() * FrontOffset);
}

void WaitButton::OnDisable()
{
    // Disabling stops the wait's routine without its end; without this the
    // button would count as running for good and refuse every later Display.
    if (isRunning) {
        EndWait();
    }
}

void WaitButton::Display(engine::SceneObject& displayTarget)
{
    if (isRunning) {
        return;
    }
    target = &displayTarget;
    StartWait();
}

void WaitButton::Display(engine::Vec3 position, engine::Quat rotation)
{
    if (isRunning) {
        return;
    }
    positionTarget = position;
    rotationTarget = rotation;
    StartWait();
}

void WaitButton::Hide()
{
    target.Reset();
    stop = true;
}

bool WaitButton::IsDisplayed() const
{
    auto* ring = ui.Get();
    return ring && ring->ActiveSelf();
}

void WaitButton::StartWait()
{
    // Cleared before the start, since a stop left by an earlier Hide would end the new wait at
    // once.
    stop = false;
    StartRoutine(Wait());
}

engine::Routine WaitButton::Wait()
{
    engine::Log::Info("Start wait");
    if (auto* ring = ui.Get()) {
        ring->SetActive(true);
    }
    isRunning = true;
    auto& time = GetWorld().GetTime();
    const float start = time.unscaledTime();
    while (!stop) {
        float t = (time.unscaledTime() - start) / waitTime;
        if (t <= 1.0f) {
            if (mat) {
                // With a waitTime of 2, half a second gives t = 0.25 and an angle of 361 * 0.75 =
                // 270.75.
                mat->SetFloat("_Angle", t < 0.0f ? 361.0f : 361.0f * (1.0f - t));
            }
            co_await engine::EndOfFrame {};
            continue;
        }
        if (mat) {
            mat->SetFloat("_Angle", 0.0f);
        }
        // Destruction waits for the frame's end, so the fields below stay
        // valid whatever the listeners do.
        waitEnded();
        break;
    }
    EndWait();
}

void WaitButton::EndWait()
{
    isRunning = false;
    // A target left here would take precedence over the fixed pose of a later Display.
    target.Reset();
    positionTarget = engine::Vec3 { 0.0f };
}
