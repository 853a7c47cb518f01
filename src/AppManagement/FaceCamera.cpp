/*
 * Aims the object at the main camera on every update and, when asked, reduces that aim to a pure
 * yaw.
 */
#include "AppManagement/FaceCamera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <cmath>

void FaceCamera::Update()
{
    auto* camera = engine::Camera::Main(GetWorld());
    if (!camera) {
        return;
    }
    auto& own = GetTransform();
    own.LookAt(camera->GetTransform().Position(), engine::Math::Up);
    if (onlyY) {
        float yaw = std::fmod(own.EulerAngles().y, 360.0f);
        // fmod keeps the sign of its input, so -90 stays negative and becomes 270 here.
        if (yaw < 0.0f) {
            yaw += 360.0f;
        }
        own.SetEulerAngles(engine::Vec3 { 0.0f, yaw, 0.0f });
    }
}
