#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class SceneObject;
class Transform;
}

// Flies the 3D studio's camera to a viewpoint, at once or along the
// S-curve, optionally turning it to look at a target; and puts the camera
// pose aside and back around such visits.
class CameraViewPositionningManager : public engine::Component {
public:
    // The camera takes the viewpoint's pose. With a look-at target it then
    // looks at the target's position + `offset` x root scale. The vertical
    // and plane flags mean nothing in the studio; they are accepted so both
    // variants answer the same calls.
    void SetCameraPosition(engine::Transform& cameraPos, bool changeVerticalPos, engine::Vec3 offset, bool resetPlane,
        engine::Transform* lookAtTarget = nullptr);
    // Eased over 51 steps of 0.01 s, ending at 0.999 of the way (no final
    // snap); a new move stops the running one where it stands.
    void SetCameraPosition(engine::Transform& cameraPos, bool changeVerticalPos, bool softTransition, bool resetPlane,
        engine::Vec3 offset, engine::Transform* lookAtTarget = nullptr);

    void SaveCameraPosition();
    // Only after a save; immediate, and a running eased move is left running.
    void RestoreCameraPosition();

    engine::RoutineHandle cameraMovementRoutine;
    // The studio camera's object.
    engine::Ref<engine::SceneObject> cameraObj;
    engine::Pose savedPose;
    bool isCameraPositionSaved { false };

private:
    engine::Routine SetCameraPositionRoutine(engine::Vec3 endPosition, engine::Quat endRotation);
    // What the camera looks at: the target's position + offset x root scale.
    static engine::Vec3 LookAtPoint(const engine::Transform& lookAtTarget, engine::Vec3 offset);
};
