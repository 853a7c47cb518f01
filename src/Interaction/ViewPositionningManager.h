#pragma once

#include "AppManagement/Singleton.h"

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
class Transform;
}

class ARViewPositionningManager;
class CameraViewPositionningManager;

// The one door through which the showroom asks to go and look at something:
// a selling point, an accessory, the driver's seat, the trunk, the chase
// view, the cockpit exit. The caller names a viewpoint (an object whose
// position and forward say where an eye stands and looks) and the mode of
// the showroom decides how the eye gets there: in the 3D studio the studio
// camera flies to it; in every other mode the device camera cannot be moved,
// so the content root is moved, turned and scaled to bring the viewpoint to
// the tracked camera.
//
// Calls in a mode they do not serve are ignored silently, and so are calls
// whose variant the scene did not set.
class ViewPositionningManager : public Singleton<ViewPositionningManager> {
public:
    // Its variants point at the scene's cameras, so it goes with its scene.
    ViewPositionningManager() { isPersistant = false; }

    // The S-curve every eased view move and scale ease follows: progress
    // 0..1 in, blend factor 0..1 out.
    static float SCurve(float progress);

    // Immediate move. The AR variant does not look at `lookAtTarget`.
    void SetCameraPosition(engine::Transform& cameraPos, bool changeVerticalPos, engine::Vec3 offset, bool resetPlane,
        engine::Transform* lookAtTarget = nullptr);
    // Eased move (immediate when `softTransition` is false).
    void SetCameraPosition(engine::Transform& cameraPos, bool changeVerticalPos, bool softTransition, bool resetPlane,
        engine::Vec3 offset, engine::Transform* lookAtTarget = nullptr);

    // Studio camera pose, in the 3D studio only.
    void SaveCameraPosition();
    void RestoreCameraPosition();

    // Content root pose and scale, in AR only.
    void SaveRootState();
    void RestoreRootState();
    void ScaleOverride(float scale, bool smoothTransition);
    void ResetScaleOverride(bool smoothTransition);
    void DesactivateScale();

    engine::Ref<ARViewPositionningManager> arViewPositionningManager;
    engine::Ref<CameraViewPositionningManager> cameraViewPositionningManager;

private:
    // The showroom's mode, read through its controller: the studio serves
    // only `CarDisplay3D`, the AR variant's root operations only
    // `CarDisplayAR`; without a controller neither holds.
    static bool InStudio();
    static bool InAR();
};
