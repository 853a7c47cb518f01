/*
 * Scrolls its object along z at an adjustable speed and moves it to a set position when the portal
 * passes one of two marker points, so the scenery can loop. Start records the markers' z; Update
 * moves the object and compares the portal with the markers' current positions. The speed methods
 * keep the speed within plus or minus maxScrollingSpeed.
 */
#include "Tracking/HalvexPortal/Scripts/Tools/EnvScrolling.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <algorithm>

namespace Orvalis {

void EnvScrolling::Start()
{
    engine::SceneObject* start = startingPoint.Get();
    engine::SceneObject* respawn = respawnPoint.Get();
    if (!start || !respawn || !portal) {
        engine::Log::Error("[EnvScrolling] " + Name() + " lacks its starting point, respawn point or portal: it scrolls without looping");
    }
    if (start) {
        startingZ = start->GetTransform().Position().z;
        startingX = start->GetTransform().Position().x;
    }
    if (respawn) {
        respawnZ = respawn->GetTransform().Position().z;
    }
}

void EnvScrolling::Update()
{
    engine::Transform& t = GetTransform();
    engine::Vec3 p = t.Position();
    p.x = -horizontalOffset;
    t.SetPosition(p);
    // The step scales with the frame time: speed 2 over 0.02 s moves it by -0.04, and a negative
    // speed moves it the other way.
    t.Translate({ 0.0f, 0.0f, -speedEnvScrolling * GetWorld().GetTime().deltaTime() }, true);

    engine::SceneObject* start = startingPoint.Get();
    engine::SceneObject* respawn = respawnPoint.Get();
    if (engine::SceneObject* through = portal.Get(); through && start && respawn) {
        const float portalZ = through->GetTransform().Position().z;
        if (portalZ < start->GetTransform().Position().z) {
            // Read again because the copy above predates the Translate step.
            p = t.Position();
            p.z = -respawnZ;
            t.SetPosition(p);
        }
        if (portalZ > respawn->GetTransform().Position().z) {
            p = t.Position();
            p.z = -startingZ;
            t.SetPosition(p);
        }
    }
    // Compares signed values, so reverse scrolling does not raise it.
    maxSpeedReached = std::max(maxSpeedReached, speedEnvScrolling);
}

// Needs a maxScrollingSpeed of zero or more, since std::clamp requires its lower bound not to
// exceed the upper.
float EnvScrolling::Clamped(float speed) const { return std::clamp(speed, -maxScrollingSpeed, maxScrollingSpeed); }

void EnvScrolling::FasterSpeed()
{
    // At the limit nothing changes and listeners are not called. Below it the last step may be
    // shorter: 4.5 with a limit of 5 becomes 5.
    if (speedEnvScrolling < maxScrollingSpeed) {
        speedEnvScrolling = Clamped(speedEnvScrolling + 1.0f);
        onSpeedChange.Invoke();
    }
}

void EnvScrolling::SlowerSpeed()
{
    if (speedEnvScrolling > -maxScrollingSpeed) {
        speedEnvScrolling = Clamped(speedEnvScrolling - 1.0f);
        onSpeedChange.Invoke();
    }
}

void EnvScrolling::StopSpeed()
{
    speedEnvScrolling = 0.0f;
    onSpeedChange.Invoke();
}

void EnvScrolling::PlaySpeed()
{
    // Starts from rest at 1 and keeps a speed that is already set; listeners are called in both
    // cases.
    if (speedEnvScrolling == 0.0f) {
        speedEnvScrolling = 1.0f;
    }
    onSpeedChange.Invoke();
}

void EnvScrolling::ReverseSpeed()
{
    isSpeedReversed = !isSpeedReversed;
    // Stays in range without clamping, because the limits are symmetric.
    speedEnvScrolling = -speedEnvScrolling;
    onSpeedChange.Invoke();
}

// Unlike the other speed methods, this does not invoke onSpeedChange.
void EnvScrolling::SetSpeed(float value) { speedEnvScrolling = Clamped(value); }

// Takes effect in the next Update, which places the object at x = -value.
void EnvScrolling::SetOffset(float value) { horizontalOffset = value; }

}
