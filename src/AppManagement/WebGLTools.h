#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class Camera;
class SceneObject;
}
class AppUIManager;

// Camera presets of the web build, stepped with the arrow keys. On every
// other platform (this phone and tablet build included) it hides its camera
// and removes itself at start.
class WebGLTools : public engine::Component {
public:
    void SetCameraPos();
    void NextCam();
    void PreviousCam();

    engine::Ref<engine::Camera> cam;
    std::vector<engine::Ref<engine::SceneObject>> cameraPos;
    engine::Ref<AppUIManager> appUIManager;
    int currentCamPosition { 0 };

protected:
    void Start() override;
    void Update() override;
};
