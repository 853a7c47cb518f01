#include "Tools/UIScreenshotAutomation.h"

#include "Tools/AuthoringFiles.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UiQuery.h"
#include "engine/ui/UiRegistry.h"

using namespace engine;

namespace {
// After every other camera.
constexpr float CaptureCameraDepth = 99.0f;
}

void UIScreenshotAutomation::Start()
{
    outputPath = AuthoringFiles::OutputRoot(GetWorld(), "UIScreenshots");
    std::error_code ec;
    std::filesystem::create_directories(outputPath, ec);
}

void UIScreenshotAutomation::Update()
{
    for (auto& object : objectsToHide) {
        if (object) {
            object->SetActive(false);
        }
    }
}

std::string UIScreenshotAutomation::StepName(std::string_view carId, std::string_view step) const
{
    return AuthoringFiles::UiStepName(carId, indexScreen, step);
}

Routine UIScreenshotAutomation::CaptureUI(std::string fileName, std::filesystem::path folder, bool frame)
{
    World& world = GetWorld();
    const std::filesystem::path target = folder.empty() ? outputPath : folder;
    Renderer* renderer = Renderer::Of(world);
    const int w = renderer ? renderer->ScreenWidth() : 1080;
    const int h = renderer ? renderer->ScreenHeight() : 1920;

    auto texture = std::make_shared<RenderTexture>(w, h, false);
    SceneObject& eye = world.CreateObject("__UICaptureCam");
    // Centred on the screen's pixel rect, so a canvas laid out in screen
    // pixels fills the picture as it fills the screen.
    eye.GetTransform().SetPosition(Vec3(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f, -10.0f));
    auto& camera = eye.AddComponent<Camera>();
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = Color { 0.0f, 0.0f, 0.0f, 0.0f };
    camera.cullingMask = 0xFFFFFFFFu;
    camera.orthographic = true;
    camera.orthographicSize = static_cast<float>(h) * 0.5f;
    camera.nearClipPlane = 0.3f;
    camera.farClipPlane = 1000.0f;
    camera.targetTexture = texture;
    camera.depth = CaptureCameraDepth;
    Ref<Camera> captureCamera(camera);

    // The 3D scene stays out of the picture; the overlay canvases are drawn
    // by the capture camera instead of over the screen.
    std::vector<Ref<MeshRenderer>> hidden;
    for (auto* scene : world.Scenes().LoadedScenes()) {
        for (auto* root : scene->RootsSnapshot()) {
            for (auto* mesh : root->GetComponentsInChildren<MeshRenderer>(false)) {
                if (mesh->IsEnabled()) {
                    mesh->SetEnabled(false);
                    hidden.emplace_back(*mesh);
                }
            }
        }
    }
    struct Switched {
        Ref<ui::Canvas> canvas;
        ui::RenderMode mode;
        Ref<Camera> camera;
    };
    std::vector<Switched> switched;
    if (auto* registry = ui::UiRegistry::Find(world)) {
        for (auto* canvas : registry->RootCanvases()) {
            if (canvas->renderMode == ui::RenderMode::ScreenSpaceOverlay) {
                switched.push_back({ Ref<ui::Canvas>(*canvas), canvas->renderMode, canvas->worldCamera });
                canvas->renderMode = ui::RenderMode::ScreenSpaceCamera;
                canvas->worldCamera = captureCamera;
            }
        }
    }

    co_await EndOfFrame {};

    auto picture = texture->ReadPixels(world);
    const std::string name = frame ? fileName + ".png" : fileName + "_" + AppUIManager::ModeName(appARMode) + ".png";
    auto path = AuthoringFiles::PathUnder(target, {}, name);
    if (picture && path && AuthoringFiles::WritePicture(*picture, *path, "UICapture")) {
        Log::Info("[UICapture] \u2713 " + path->string());
    } else if (!picture) {
        Log::Error("[UICapture] nothing was drawn for " + name);
    }

    for (auto& entry : switched) {
        if (entry.canvas) {
            entry.canvas->renderMode = entry.mode;
            entry.canvas->worldCamera = entry.camera;
        }
    }
    for (auto& mesh : hidden) {
        if (mesh) {
            mesh->SetEnabled(true);
        }
    }
    if (captureCamera) {
        world.Destroy(captureCamera->Owner());
    }
    ++indexScreen;
}

void UIScreenshotAutomation::ClickOnUIElement(SceneObject* element)
{
    if (!element) {
        Log::Warning("[UICapture] ClickOnUIElement: element is null.");
        return;
    }
    auto* events = ui::EventSystem::Current(GetWorld());
    if (!events) {
        Log::Warning("[UICapture] ClickOnUIElement: no EventSystem in the scene.");
        return;
    }
    events->Tap(*element);
}

void UIScreenshotAutomation::ClickOnUIElement(std::string_view hierarchyPath)
{
    SceneObject* element = ui::UiQuery::Find(GetWorld(), hierarchyPath);
    if (!element) {
        Log::Warning("[UICapture] ClickOnUIElement: '" + std::string(hierarchyPath) + "' not found.");
        return;
    }
    ClickOnUIElement(element);
}

void UIScreenshotAutomation::ClickOnUIElement(Transform& parent, std::string_view relativePath)
{
    SceneObject* element = parent.Owner().Find(relativePath);
    if (!element) {
        Log::Warning("[UICapture] ClickOnUIElement: '" + std::string(relativePath) + "' not found under '" + parent.Owner().Name() + "'.");
        return;
    }
    ClickOnUIElement(element);
}

void UIScreenshotAutomation::StartRecording()
{
    if (isRecording) {
        return;
    }
    auto folder = AuthoringFiles::PathUnder(outputPath, {}, "recording_" + AuthoringFiles::LocalStamp());
    if (!folder) {
        return;
    }
    recordFolder = *folder;
    std::error_code ec;
    std::filesystem::create_directories(recordFolder, ec);
    GetWorld().GetTime().captureFramerate = recordingFPS;
    frameCount = 0;
    isRecording = true;
    (void)StartRoutine(RecordLoop());
    Log::Info("[UICapture] Recording started at " + std::to_string(recordingFPS) + "fps \u2192 " + recordFolder.string());
}

void UIScreenshotAutomation::StopRecording()
{
    if (!isRecording) {
        return;
    }
    isRecording = false;
    GetWorld().GetTime().captureFramerate = 0;
    const std::string folder = recordFolder.string();
    Log::Info("[UICapture] Recording stopped \u2014 " + std::to_string(frameCount) + " frames \u2192 " + folder);
    Log::Info("[UICapture] Assemble with: ffmpeg -framerate " + std::to_string(recordingFPS) + " -i \"" + folder
              + "/frame_%05d.png\" -c:v prores_ks -profile:v 4444 -pix_fmt yuva444p10le output.mov");
}

Routine UIScreenshotAutomation::RecordLoop()
{
    while (isRecording) {
        co_await CaptureUI(AuthoringFiles::RecordedFrameName(frameCount), recordFolder, true);
        ++frameCount;
    }
}
