/*
 * Moves the content root so that a given viewpoint ends up at the device camera, either in one
 * step or through routines that ease it. Three kinds of routine share the root: the move writes
 * position and rotation, the scale ease writes local scale, and the plane reset writes height.
 * They meet through overrideScale, which is positive while an override lasts: the move reads it to
 * predict the final distance, and the plane reset waits until it is positive no more. Moves and
 * scale eases each keep a handle, so that a new one replaces the old.
 */
#include "Interaction/ARViewPositionningManager.h"

#include "AppManagement/AppManager.h"
#include "Interaction/ViewPositionningManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <cmath>

namespace {

constexpr float MoveStep = 0.02f;
constexpr float ScaleStep = 0.01f;
constexpr float StepWait = 0.01f;

// Looked up afresh on each call; without an application manager the reference is empty, so callers
// test Get() for null.
engine::Ref<engine::SceneObject> Root()
{
    auto* app = AppManager::instance();
    return app ? app->root : engine::Ref<engine::SceneObject> {};
}

float RootScale(const engine::SceneObject& root) { return root.GetTransform().LocalScale().x; }

// Dropping the height keeps the phone's tilt out of the heading.
engine::Vec3 Flattened(engine::Vec3 v) { return { v.x, 0.0f, v.z }; }

// The turn about up that brings the phone's heading onto the viewpoint's.
float HeadingAngle(engine::Vec3 cameraForward, engine::Vec3 viewpointForward)
{
    return engine::Math::SignedAngle(Flattened(cameraForward), Flattened(viewpointForward), engine::Math::Up);
}

// Vectors this close count as one (a pose remembered as "none" is zero).
bool SameVector(engine::Vec3 a, engine::Vec3 b)
{
    engine::Vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

}

// Moves.

void ARViewPositionningManager::SetCameraPosition(engine::Transform& cameraPos, bool changeVerticalPos,
    engine::Vec3 offset, bool resetPlane)
{
    SaveRootState();
    StopRoutine(cameraMovementRoutine);
    auto* root = Root().Get();
    auto* camera = cameraObj.Get();
    if (!root || !camera) {
        return;
    }
    auto& rt = root->GetTransform();
    engine::Vec3 c = camera->GetTransform().Position();
    // The shift that carries the viewpoint onto the camera: with the viewpoint at x = 2 and the
    // camera at x = 5, the root moves by 3.
    engine::Vec3 d = c - (cameraPos.Position() + offset);
    if (!changeVerticalPos) {
        d.y = 0.0f;
    }
    rt.SetPosition(rt.Position() + d);
    float a = HeadingAngle(camera->GetTransform().Forward(), cameraPos.Forward());
    // Pivoting on the camera keeps the viewpoint, which the shift has just brought there, in place
    // while the car swings round it. With the camera heading at 30 degrees and the viewpoint at
    // 50, a is 20, and turning by -20 aligns them.
    rt.RotateAround(c, engine::Math::Up, -a);
    if (resetPlane) {
        // Not remembered: a later move does not stop the car settling on the floor.
        StartRoutine(ResetCarOnPlaneRoutine());
    }
}

void ARViewPositionningManager::SetCameraPosition(engine::Transform& cameraPos, bool changeVerticalPos,
    bool softTransition, bool resetPlane, engine::Vec3 offset)
{
    StopRoutine(cameraMovementRoutine);
    if (!softTransition) {
        SetCameraPosition(cameraPos, changeVerticalPos, offset, resetPlane);
        return;
    }
    // The viewpoint's position and direction go in as values taken now, since the viewpoint itself
    // moves with the root during the ease. Unlike the jump, this path does not save the root
    // state.
    cameraMovementRoutine = StartRoutine(
        SetCameraPositionRoutine(cameraPos.Position(), cameraPos.Forward(), changeVerticalPos, resetPlane, offset));
}

engine::Routine ARViewPositionningManager::SetCameraPositionRoutine(engine::Vec3 viewpointPosition,
    engine::Vec3 viewpointForward, bool changeVerticalPos, bool resetPlane, engine::Vec3 offset)
{
    float p = 0.0f;
    auto rootRef = Root();
    auto* root = rootRef.Get();
    auto* camera = cameraObj.Get();
    if (!engine::Camera::Main(GetWorld()) || !root || !camera) {
        co_return;
    }
    auto& rt = root->GetTransform();
    float a = HeadingAngle(camera->GetTransform().Forward(), viewpointForward);
    engine::Quat turn = engine::Math::AngleAxis(-a, engine::Math::Up);
    engine::Quat startRotation = rt.Rotation();
    // Composed on the right: a turn about the root's own vertical axis.
    engine::Quat endRotation = startRotation * turn;

    // The arm from the root to the viewpoint. Once the root has turned, the viewpoint lies at the
    // root plus turn * v, so the root must end at the camera minus that. This matches the composed
    // rotation above as long as the root stands upright.
    engine::Vec3 v = (viewpointPosition + offset) - rt.Position();
    float rootScale = RootScale(*root);
    if (overrideScale > 0.0f && rootScale > 0.0f) {
        // The scale ease runs alongside: aim for the viewpoint's distance at the scale it is heading to.
        v *= overrideScale / rootScale;
    }
    engine::Vec3 c = camera->GetTransform().Position();
    engine::Vec3 r = rt.Position();
    engine::Vec3 startPosition = r;
    engine::Vec3 endPosition = r;
    bool move = false;
    if (changeVerticalPos) {
        endPosition = c - turn * v;
        move = true;
    } else {
        if (!SameVector(originalPosBeforeScale, engine::Vec3 { 0.0f })) {
            // Back to where the root stood before the scale override.
            endPosition = originalPosBeforeScale;
            originalPosBeforeScale = engine::Vec3 { 0.0f };
            move = true;
        }
        // Checked last, so this result replaces the remembered position. With the camera at (1,
        // 1.6, 0), the root at the origin and w = (0, 1.6, -3), the root ends at (1, 0, 3), and
        // adding w gives the camera's place again.
        if (glm::length(c - r) < glm::length(v)) {
            // The phone stands nearer than the viewpoint: slide the viewpoint under it, keeping the height.
            engine::Vec3 w = turn * v;
            endPosition = engine::Vec3 { c.x - w.x, r.y, c.z - w.z };
            move = true;
        }
    }

    while (p < 1.0f) {
        p += MoveStep;
        float s = ViewPositionningManager::SCurve(p);
        // Resolved again after each wait, because the root may have been destroyed meanwhile.
        root = rootRef.Get();
        if (!root) {
            co_return;
        }
        if (move) {
            root->GetTransform().SetPosition(startPosition + (endPosition - startPosition) * s);
        }
        root->GetTransform().SetRotation(engine::Math::Nlerp(startRotation, endRotation, s));
        co_await engine::Seconds { StepWait };
    }
    if (resetPlane) {
        StartRoutine(ResetCarOnPlaneRoutine());
    }
}

void ARViewPositionningManager::ResetCarOnPlane() { StartRoutine(ResetCarOnPlaneRoutine()); }

engine::Routine ARViewPositionningManager::ResetCarOnPlaneRoutine()
{
    // The floor is sought at the scale the car ends at, so wait for the override to end.
    while (overrideScale > 0.0f) {
        co_await engine::EndOfFrame {};
    }
    auto rootRef = Root();
    auto* planes = planeManager.Get();
    auto* root = rootRef.Get();
    if (!planes || !root) {
        co_return;
    }
    float rootHeight = root->GetTransform().Position().y;
    bool found = false;
    float targetHeight = 0.0f;
    float bestGap = 0.0f;
    for (auto* plane : planes->ChildrenSnapshot()) {
        if (!plane->ActiveSelf()) {
            continue;
        }
        float height = plane->GetTransform().Position().y;
        float gap = std::fabs(height - rootHeight);
        // With the root at 0.5 and planes at 0 and 0.7, the gaps are 0.5 and 0.2, so 0.7 wins. The
        // strict comparison keeps the first of two equal gaps.
        if (!found || gap < bestGap) {
            found = true;
            bestGap = gap;
            targetHeight = height;
        }
    }
    if (!found) {
        co_return;
    }
    float startHeight = rootHeight;
    float p = 0.0f;
    while (p < 1.0f) {
        co_await engine::EndOfFrame {};
        p += 2.0f * GetWorld().GetTime().deltaTime();
        float s = ViewPositionningManager::SCurve(p);
        root = rootRef.Get();
        if (!root) {
            co_return;
        }
        // Only the height is replaced; x and z are read anew each frame, so a sideways move
        // running alongside is kept.
        engine::Vec3 position = root->GetTransform().Position();
        position.y = startHeight + (targetHeight - startHeight) * s;
        root->GetTransform().SetPosition(position);
    }
}

// Scale override.

void ARViewPositionningManager::SetRootScale(float scale)
{
    if (auto* root = Root().Get()) {
        root->GetTransform().SetLocalScale(engine::Vec3 { scale });
    }
}

void ARViewPositionningManager::ScaleOverride(float scale, bool smoothTransition)
{
    auto* root = Root().Get();
    if (!root) {
        return;
    }
    // A negative factor means no override is active. For a root at 0.2 overridden to 1 and then to
    // 0.5, the remembered scale stays 0.2.
    if (originalScaleFactor < 0.0f) {
        originalScaleFactor = RootScale(*root);
        originalPosBeforeScale = root->GetTransform().Position();
    }
    overrideScale = scale;
    // Two eases would both write the scale. Stopping one that was ending the override leaves the
    // remembered scale in place, so the override simply goes on with its new target.
    StopRoutine(scaleRoutine);
    if (smoothTransition) {
        scaleRoutine = StartRoutine(ScaleOverrideRoutine(scale, false));
    } else {
        SetRootScale(scale);
    }
}

void ARViewPositionningManager::ScaleOverride(float scale) { ScaleOverride(scale, false); }

engine::Routine ARViewPositionningManager::ScaleOverrideRoutine(float scale, bool desactivate)
{
    auto rootRef = Root();
    auto* root = rootRef.Get();
    if (!root) {
        co_return;
    }
    float startScale = RootScale(*root);
    float p = 0.0f;
    while (p < 1.0f) {
        p += ScaleStep;
        float s = ViewPositionningManager::SCurve(p);
        root = rootRef.Get();
        if (!root) {
            co_return;
        }
        root->GetTransform().SetLocalScale(engine::Vec3 { startScale + s * (scale - startScale) });
        co_await engine::Seconds { StepWait };
    }
    // The curve stops just short of its end, so the exact scale is set here.
    if (auto* end = rootRef.Get()) {
        end->GetTransform().SetLocalScale(engine::Vec3 { scale });
    }
    // Cleared only once the scale has arrived, which is what releases a waiting plane reset.
    if (desactivate) {
        originalScaleFactor = -1.0f;
        overrideScale = -1.0f;
        originalPosBeforeScale = engine::Vec3 { 0.0f };
    }
}

void ARViewPositionningManager::ResetScaleOverride(bool smoothTransition)
{
    StopRoutine(scaleRoutine);
    if (originalScaleFactor <= 0.0f) {
        return;
    }
    if (smoothTransition) {
        scaleRoutine = StartRoutine(ScaleOverrideRoutine(originalScaleFactor, true));
        return;
    }
    SetRootScale(originalScaleFactor);
    originalScaleFactor = -1.0f;
    overrideScale = -1.0f;
}

void ARViewPositionningManager::ResetScaleOverride()
{
    if (originalScaleFactor > 0.0f) {
        SetRootScale(originalScaleFactor);
    }
    originalScaleFactor = -1.0f;
    overrideScale = -1.0f;
}

void ARViewPositionningManager::DesactivateScale()
{
    // Without an override there is nothing to give back. Recording the
    // current scale as one would leave an override that nothing ends, and
    // every later plane-height reset would wait for it for good.
    if (originalScaleFactor <= 0.0f) {
        return;
    }
    // Set first, so an eased move started right after aims for the scale being restored.
    overrideScale = originalScaleFactor;
    ResetScaleOverride(true);
}

// Saved states.

void ARViewPositionningManager::SaveRootState()
{
    auto* root = Root().Get();
    if (!root) {
        return;
    }
    // There is one slot: each jump of SetCameraPosition saves here too and replaces an earlier
    // save.
    savedRootPose.position = root->GetTransform().Position();
    savedRootPose.rotation = root->GetTransform().Rotation();
    savedScale = root->GetTransform().LocalScale();
    isRootStateSaved = true;
}

void ARViewPositionningManager::RestoreRootState()
{
    auto* root = Root().Get();
    // Before any save there is nothing to give back: a zero scale would make the car vanish.
    if (!root || !isRootStateSaved) {
        return;
    }
    root->GetTransform().SetPositionAndRotation(savedRootPose.position, savedRootPose.rotation);
    root->GetTransform().SetLocalScale(savedScale);
}

void ARViewPositionningManager::SaveCameraPosition()
{
    if (auto* camera = cameraObj.Get()) {
        // Held apart from the root's saved pose, so neither save disturbs the other.
        savedPose.position = camera->GetTransform().Position();
        savedPose.rotation = camera->GetTransform().Rotation();
    }
}

void ARViewPositionningManager::RestoreCameraPosition()
{
    if (auto* camera = cameraObj.Get()) {
        camera->GetTransform().SetPositionAndRotation(savedPose.position, savedPose.rotation);
    }
}
