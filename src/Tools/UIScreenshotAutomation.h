#pragma once

#include "AppManagement/AppUIManager.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class CarIconUI;
class CarOptimizationUI;
class ChooseCarUI;
class DiscoverMorePopup;
class RadialMenu;
class TutoManager;

namespace engine {
class SceneObject;
class Transform;
namespace ui {
class ScrollSnap;
}
}

// Pictures of the showroom's interface alone, without the 3D scene and on
// a transparent background, for the app's documentation and store pages;
// and a recording of the interface as numbered frames on a fixed frame
// clock, to be assembled into a video with alpha. It taps the interface
// itself with synthetic pointer events.
class UIScreenshotAutomation : public engine::Component {
public:
    // Where this showroom's interface puts what the capture taps: the car
    // view's top menu, its wheel's entries and the panels' close buttons.
    // The accessories panel has no close button: its wheel entry toggles it.
    struct Paths {
        static constexpr const char* TopMenuButton = "MainCanvas/CarDisplay/TopMenu/MenuButton";
        static constexpr const char* CarListEntry = "MainCanvas/CarDisplay/TopMenu/Menu/CarList";
        static constexpr const char* MainMenuButton = "MainCanvas/CarDisplay/RadialMenu/Open";
        static constexpr const char* ConfiguratorEntry = "MainCanvas/CarDisplay/RadialMenu/Wheel/Items/Configurator/Visual";
        static constexpr const char* ConfiguratorClose = "MainCanvas/CarDisplay/ConfiguratorPanel/MainUI/Close";
        static constexpr const char* AccessoriesEntry = "MainCanvas/CarDisplay/RadialMenu/Wheel/Items/Accessories/Visual";
        static constexpr const char* AccessoriesClose = AccessoriesEntry;
        static constexpr const char* SellingPointsEntry = "MainCanvas/CarDisplay/RadialMenu/Wheel/Items/SellingPoints/Visual";
        static constexpr const char* SellingPointsClose = "MainCanvas/CarDisplay/SellingPoints/Close";
    };

    engine::Ref<TutoManager> tutoManager;
    engine::Ref<DiscoverMorePopup> discoverMorePopup;
    engine::Ref<RadialMenu> radialMenu;
    // The catalogue's snapping card list.
    engine::Ref<engine::ui::ScrollSnap> carousel;
    engine::Ref<CarOptimizationUI> optimisationUI;
    std::vector<engine::Ref<engine::SceneObject>> objectsToHide;
    float waitBetweenSteps { 1.0f };
    // Start a capture in AR when the component starts; `trigger` starts one
    // in the 3D studio at the next frame and is cleared.
    bool startOnPlay { false };
    bool trigger { false };
    bool recordVideo { false };
    int recordingFPS { 30 };
    AppUIManager::AppARMode appARMode { AppUIManager::CarDisplay3D };
    std::filesystem::path outputPath;
    int indexScreen { 0 };
    bool isRecording { false };
    int frameCount { 0 };
    std::filesystem::path recordFolder;
    // Captures that ran to their end.
    int capturesDone { 0 };
    bool IsCapturing() const { return running_ > 0; }

    // The capture: every catalogue card in turn, its car opened, a picture
    // of each screen it walks ("chooseCar", "chooseversion", "menuclosed",
    // "menuopened", "configurator", "axs", "usp"), numbered per car.
    engine::Routine RunCapture(AppUIManager::AppARMode mode);
    // The card nearest the screen's horizontal centre, or none.
    CarIconUI* GetCenteredCarIconUI();
    // From the car view back to the catalogue, through the top menu.
    engine::Routine BackToMainMenu();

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
    void ClosePopups();
    void ClickAndHide(std::string_view hierarchyPath);
    engine::Routine CaptureStep(std::string carId, std::string_view step);
    engine::Routine DownloadFirst(engine::Ref<CarIconUI> card);

    int running_ { 0 };
};
