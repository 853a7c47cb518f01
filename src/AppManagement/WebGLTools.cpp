/*
 * Moves a camera between preset poses on arrow keys. Start decides by platform whether to set the
 * camera up or to switch it off and destroy the component. The step methods change only the index
 * and leave the rest to SetCameraPos, which checks the index and copies the preset's position and
 * rotation.
 */
#include "AppManagement/WebGLTools.h"

#include "AppManagement/AppUIManager.h"
#include "AppManagement/Utils/Application.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

void WebGLTools::Start()
{
    appUIManager = engine::Ref<AppUIManager>(GetWorld().FindObjectOfType<AppUIManager>());
    if (Utils::Application::platform == Utils::RuntimePlatform::WebGLPlayer) {
        if (auto* camera = cam.Get()) {
            camera->Owner().SetActive(true);
        }
        SetCameraPos();
        if (auto* controller = appUIManager.Get()) {
            controller->SetRealScale();
        }
        return;
    }
    if (auto* camera = cam.Get()) {
        camera->Owner().SetActive(false);
    }
    GetWorld().Destroy(*this);
}

void WebGLTools::Update()
{
    auto& input = GetWorld().GetInput();
    // Right wins when both keys go down in the same frame.
    if (input.GetKeyDown(engine::Key::Right)) {
        NextCam();
    } else if (input.GetKeyDown(engine::Key::Left)) {
        PreviousCam();
    }
}

void WebGLTools::NextCam()
{
    int count = static_cast<int>(cameraPos.size());
    // With three presets, index 2 wraps to 0.
    currentCamPosition = currentCamPosition + 1 >= count ? 0 : currentCamPosition + 1;
    SetCameraPos();
}

void WebGLTools::PreviousCam()
{
    int count = static_cast<int>(cameraPos.size());
    // Index 0 wraps to the last preset; with an empty list it becomes -1, which SetCameraPos turns
    // down.
    currentCamPosition = currentCamPosition - 1 < 0 ? count - 1 : currentCamPosition - 1;
    SetCameraPos();
}

void WebGLTools::SetCameraPos()
{
    auto* camera = cam.Get();
    if (!camera || currentCamPosition < 0 || currentCamPosition >= static_cast<int>(cameraPos.size())) {
        return;
    }
    auto* preset = cameraPos[static_cast<size_t>(currentCamPosition)].Get();
    if (!preset) {
        return;
    }
    camera->GetTransform().SetPositionAndRotation(preset->GetTransform().Position(), preset->GetTransform().Rotation());
}
