/*
 * Follow measures how far behind and above the car the camera stands, and LateUpdate eases it
 * toward that place. Both use the same flattened heading, so distance is measured and applied
 * along one axis.
 */
#include "Vehicles/Driving/FollowCameraRig.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace {

engine::Vec3 Heading(const engine::Transform& t)
{
    engine::Vec3 f = t.Forward();
    f.y = 0.0f;
    const float length = glm::length(f);
    // A car pointing straight up or down has no yaw left to normalise, so world forward avoids a
    // division by zero.
    return length > engine::Math::Epsilon ? f / length : engine::Math::Forward;
}

}

void FollowCameraRig::Follow(engine::SceneObject* followed, engine::SceneObject* lookAt)
{
    target = followed;
    lookAtTarget = lookAt ? lookAt : followed;
    if (!followed) {
        return;
    }
    const auto& car = followed->GetTransform();
    const engine::Vec3 offset = GetTransform().Position() - car.Position();
    const engine::Vec3 heading = Heading(car);
    // A camera 6 behind gives a dot product of -6 and a distance of 6; one in front is raised to
    // 1.
    distance = std::max(1.0f, -glm::dot(offset, heading));
    height = std::max(0.5f, offset.y);
}

void FollowCameraRig::LateUpdate()
{
    auto* followed = target.Get();
    if (!followed) {
        return;
    }
    const auto& car = followed->GetTransform();
    const engine::Vec3 wanted = car.Position() - Heading(car) * distance + engine::Vec3 { 0.0f, height, 0.0f };
    const float dt = GetWorld().GetTime().deltaTime();
    const float t = 1.0f - std::exp(-followRate * dt);
    const engine::Vec3 at = glm::mix(GetTransform().Position(), wanted, t);
    auto* look = lookAtTarget.Get();
    const engine::Vec3 focus = (look ? look->GetTransform().Position() : car.Position()) + engine::Vec3 { 0.0f, lookHeight, 0.0f };
    // Aimed from the eased position, so the car stays centred while the camera lags.
    GetTransform().SetPositionAndRotation(at, engine::Math::LookRotation(focus - at));
}
