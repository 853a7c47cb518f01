#pragma once

#include "AppManagement/AppUIManager.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
class Transform;
}

// Pictures of the showroom's interface alone, without the 3D scene and on
// a transparent background, for the app's documentation and store pages;
// and a recording of the interface as numbered frames on a fixed frame
// clock, to be assembled into a video with alpha. It taps the interface
// itself with synthetic pointer events.
class UIScreenshotAutomation : public engine::Component {
public:
    std::vector<engine::Ref<engine::SceneObject>> objectsToHide;
    float waitBetweenSteps { 1.0f };
    bool recordVideo { false };
    int recordingFPS { 30 };
    AppUIManager::AppARMode appARMode { AppUIManager::CarDisplay3D };
    std::filesystem::path outputPath;
    int indexScreen { 0 };
    bool isRecording { false };
    int frameCount { 0 };
    std::filesystem::path recordFolder;

    // One picture of the interface at the end of this frame, into `folder`
    // (`outputPath` when empty): a step picture as fileName + "_" + the
    // mode's name + ".png", a recorded frame (`frame`) as fileName + ".png".
    // Advances `indexScreen` once written or not.
    engine::Routine CaptureUI(std::string fileName, std::filesystem::path folder = {}, bool frame = false);
    // "{car}_{NN}_{step}" for the current `indexScreen`.
    std::string StepName(std::string_view carId, std::string_view step) const;

    // A synthetic tap: pointer down, up and click on the element; the
    // path forms find an active object by its full path, or under a parent.
    void ClickOnUIElement(engine::SceneObject* element);
    void ClickOnUIElement(std::string_view hierarchyPath);
    void ClickOnUIElement(engine::Transform& parent, std::string_view relativePath);

    // Recording: one interface frame per rendered frame into a fresh
    // "recording_yyyyMMdd_HHmmss" folder, while the frame clock is held at
    // `recordingFPS`.
    void StartRecording();
    void StopRecording();

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine RecordLoop();
};
