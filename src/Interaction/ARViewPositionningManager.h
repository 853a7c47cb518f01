#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class SceneObject;
class Transform;
}

// Brings a viewpoint to the tracked device camera by moving, turning and
// scaling the content root (`AppManager::root`), since in AR the camera is
// the phone and cannot be moved. It also keeps the root's state aside for
// the driver view, overrides the root's scale for a while (the cockpit at
// life size, an accessory at its own scale), and lays the car back on the
// nearest floor after a move that changed its height.
//
// The root is scaled uniformly; its scale is the x of its local scale.
// Moves and the scale ease may run at the same time (the driver view starts
// both in one frame): a move started during an override aims for the
// viewpoint's distance at the override's scale.
class ARViewPositionningManager : public engine::Component {
public:
    // Moves.
    // Saves the root state first, so a later restore undoes the jump.
    void SetCameraPosition(engine::Transform& cameraPos, bool changeVerticalPos, engine::Vec3 offset, bool resetPlane);
    // Eased over 51 steps of 0.01 s, ending at 0.999 of the way (no final
    // snap). Without vertical change the root keeps its height: it slides
    // only when the phone is nearer to it than the viewpoint is (or back to
    // where it stood before a scale override), and otherwise just turns.
    void SetCameraPosition(engine::Transform& cameraPos, bool changeVerticalPos, bool softTransition, bool resetPlane,
        engine::Vec3 offset);
    // Lays the root on the tracked plane nearest to its height, over about
    // half a second, once any scale override has ended.
    void ResetCarOnPlane();

    // Scale override.
    // The first override remembers the root's scale and position; further
    // ones keep those. Eased over 101 steps of 0.01 s, then exact.
    void ScaleOverride(float scale, bool smoothTransition);
    void ScaleOverride(float scale);
    // Back to the scale remembered by the first override, ending it. The
    // immediate reset keeps the remembered position for the next move.
    void ResetScaleOverride(bool smoothTransition);
    // Immediate, without stopping a running scale ease.
    void ResetScaleOverride();
    // Eased end of the override that a move started right after already
    // aims for.
    void DesactivateScale();

    // Saved states.
    void SaveRootState();
    // Only after a save (there is no state to give back before).
    void RestoreRootState();
    void SaveCameraPosition();
    void RestoreCameraPosition();

    // The AR camera's object (the tracked device camera).
    engine::Ref<engine::SceneObject> cameraObj;
    engine::RoutineHandle cameraMovementRoutine;
    engine::Pose savedRootPose;
    engine::Vec3 savedScale { 0.0f };
    // The object holding the tracked planes: each active child is a plane,
    // its world position the plane's centre.
    engine::Ref<engine::SceneObject> planeManager;
    float originalScaleFactor { -1.0f };
    engine::Vec3 originalPosBeforeScale { 0.0f };
    float overrideScale { -1.0f };
    engine::RoutineHandle scaleRoutine;
    engine::Pose savedPose;

private:
    engine::Routine SetCameraPositionRoutine(engine::Vec3 viewpointPosition, engine::Vec3 viewpointForward,
        bool changeVerticalPos, bool resetPlane, engine::Vec3 offset);
    engine::Routine ResetCarOnPlaneRoutine();
    engine::Routine ScaleOverrideRoutine(float scale, bool desactivate);
    void SetRootScale(float scale);

    bool isRootStateSaved { false };
};
