#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace engine {

class SceneObject;

// The camera picture behind the AR scene. With no real camera, the picture
// is the virtual room seen from the tracked pose: a camera of its own, one
// step lower in draw order, draws only the room's layer, and the AR camera
// on this object then clears depth only and leaves that layer out, so the
// scene stands in the room. The room exists while the background is enabled.
class ARCameraBackground : public Component {
public:
    int roomLayer { 30 };

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void LateUpdate() override;

private:
    Ref<SceneObject> room_;
    Ref<Camera> imageCamera_;
    // The AR camera's own settings, given back when the background goes off.
    CameraClearFlags savedClearFlags_ { CameraClearFlags::Skybox };
    unsigned savedCullingMask_ { 0 };
};

}
