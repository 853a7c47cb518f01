/*
 * Places the camera object itself at a viewpoint, at once or along an eased path, and keeps one
 * saved pose to return to. When a look-at target is given, the direction to it replaces the
 * viewpoint's own rotation. Both paths first stop the running ease, which would otherwise write
 * over the new pose at its next step.
 */
#include "Interaction/CameraViewPositionningManager.h"

#include "AppManagement/AppManager.h"
#include "Interaction/ViewPositionningManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace {

constexpr float MoveStep = 0.02f;
constexpr float StepWait = 0.01f;

}

engine::Vec3 CameraViewPositionningManager::LookAtPoint(const engine::Transform& lookAtTarget, engine::Vec3 offset)
{
    // The offset is authored for a car at real size, so it shrinks with the content.
    float rootScale = 1.0f;
    // At root scale 0.1, an offset of 1 unit up becomes 0.1; with no manager or root it is used
    // unscaled.
    if (auto* app = AppManager::instance()) {
        if (auto* root = app->root.Get()) {
            rootScale = root->GetTransform().LocalScale().x;
        }
    }
    return lookAtTarget.Position() + offset * rootScale;
}

void CameraViewPositionningManager::SetCameraPosition(engine::Transform& cameraPos, bool /*changeVerticalPos*/,
    engine::Vec3 offset, bool /*resetPlane*/, engine::Transform* lookAtTarget)
{
    StopRoutine(cameraMovementRoutine);
    auto* camera = cameraObj.Get();
    if (!camera) {
        return;
    }
    auto& t = camera->GetTransform();
    t.SetPositionAndRotation(cameraPos.Position(), cameraPos.Rotation());
    if (lookAtTarget) {
        // Done after the placement, because the direction depends on where the camera now stands.
        t.LookAt(LookAtPoint(*lookAtTarget, offset), engine::Math::Up);
    }
}

void CameraViewPositionningManager::SetCameraPosition(engine::Transform& cameraPos, bool changeVerticalPos,
    bool softTransition, bool resetPlane, engine::Vec3 offset, engine::Transform* lookAtTarget)
{
    StopRoutine(cameraMovementRoutine);
    if (!softTransition) {
        SetCameraPosition(cameraPos, changeVerticalPos, offset, resetPlane, lookAtTarget);
        return;
    }
    engine::Vec3 endPosition = cameraPos.Position();
    engine::Quat endRotation = cameraPos.Rotation();
    if (lookAtTarget) {
        // Aimed from the end of the path, not from where the camera is now, so the view is right
        // on arrival. The target is read once; if it moves during the ease, the camera does not
        // follow.
        endRotation = engine::Math::LookRotation(LookAtPoint(*lookAtTarget, offset) - endPosition, engine::Math::Up);
    }
    cameraMovementRoutine = StartRoutine(SetCameraPositionRoutine(endPosition, endRotation));
}

engine::Routine CameraViewPositionningManager::SetCameraPositionRoutine(engine::Vec3 endPosition, engine::Quat endRotation)
{
    auto camera = cameraObj;
    if (!camera) {
        co_return;
    }
    engine::Vec3 startPosition = camera->GetTransform().Position();
    engine::Quat startRotation = camera->GetTransform().Rotation();
    float p = 0.0f;
    while (p < 1.0f) {
        p += MoveStep;
        float s = ViewPositionningManager::SCurve(p);
        auto* object = camera.Get();
        if (!object) {
            co_return;
        }
        // Both blends start from the pose read before the loop, so the steps do not build on one
        // another.
        object->GetTransform().SetPositionAndRotation(
            startPosition + (endPosition - startPosition) * s, engine::Math::Nlerp(startRotation, endRotation, s));
        co_await engine::Seconds { StepWait };
    }
}

void CameraViewPositionningManager::SaveCameraPosition()
{
    if (auto* camera = cameraObj.Get()) {
        savedPose.position = camera->GetTransform().Position();
        savedPose.rotation = camera->GetTransform().Rotation();
        isCameraPositionSaved = true;
    }
}

void CameraViewPositionningManager::RestoreCameraPosition()
{
    auto* camera = cameraObj.Get();
    // Before the first save there is no pose to return to, and the camera stays put.
    if (camera && isCameraPositionSaved) {
        camera->GetTransform().SetPositionAndRotation(savedPose.position, savedPose.rotation);
    }
}
