#pragma once

#include "AppManagement/Singleton.h"

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {
class AudioClip;
class AudioSource;
class Camera;
class SceneObject;
namespace ui {
class Button;
class Switch;
class Text;
class Toggle;
}
}

class ARDisplayWindow;
class CameraCollider;
class CarsSpawner;
class CarAnimated;
class LanguageUI;
class LegalsUI;
class MenuBase;

// The controller of the showroom scene: it owns the showroom's mode and its
// current car, waits for the start-up documents, then shows the language
// screen (first run) or starts the showroom.
//
// References the scene may leave empty are tested before use; the panels of
// subsystems that do not exist yet (catalogue, version bar, AR session,
// gestures, tutorials) have no field here until they do.
class AppUIManager : public Singleton<AppUIManager> {
public:
    enum AppARMode : int {
        CarDisplay3D = 0,
        CarDisplayAR = 1,
        CarDriving = 2,
        RelayMR = 3,
        ScanObject = 4,
    };

    struct Pose {
        engine::Vec3 position {};
        engine::Quat rotation { 1.0f, 0.0f, 0.0f, 0.0f };
    };

    static const char* ModeName(AppARMode mode);
    static std::optional<AppARMode> ParseMode(const std::string& name);

    static constexpr const char* DriverViewExitHintPref = "DriverViewExitHintShown";

    AppUIManager() { isPersistant = false; }

    // Mode operations.
    void ChangeMode(AppARMode newMode, bool force);
    void ChangeMode(const std::string& modeId);
    void SwitchMode();
    void RestoreDisplayMode();
    // Starts the app's scenes again (the settings screen, after the depth setting changed).
    void ResetApp();
    void SetRealScale();
    void SetRealScaleFromButton();
    void UpdateHeadsetIcon();
    void ShowLateralButtons(bool show);
    void ShowMainMenu(bool show, bool instantaneous);
    void PlayUIDefaultClick();
    // Starts the showroom once language and legal terms are settled.
    void LanguageValidated();
    bool IsDriverView() const { return isDriverView; }

    AppARMode mode { CarDisplay3D };
    engine::Event<AppARMode> onAppModeChanged;
    engine::Event<> onCarDisplayed;

    int carLayer { 0 };
    engine::Ref<CarsSpawner> carSpawner;
    engine::Ref<engine::Camera> view3DCamera;
    Pose initView3DCameraPose;
    engine::Ref<engine::SceneObject> studioBackdropCanvas;
    engine::Ref<CameraCollider> cameraCollider;
    engine::Ref<engine::Camera> drivingCamera;
    engine::Ref<engine::Camera> arCamera;
    engine::Ref<engine::SceneObject> panelBGWithoutAR;
    engine::Ref<engine::SceneObject> newUIInfo;
    engine::Ref<ARDisplayWindow> carDisplay;
    engine::Ref<ARDisplayWindow> carControls;
    engine::Ref<engine::SceneObject> topButtons;
    engine::Ref<MenuBase> mainMenu;
    engine::Ref<engine::SceneObject> waitingCatalogUI;
    engine::Ref<engine::SceneObject> waitingTranslationsUI;
    engine::Ref<engine::SceneObject> waitingColorsUI;
    engine::Ref<engine::SceneObject> loadingARUI;
    engine::Ref<LegalsUI> legalsUI;
    engine::Ref<engine::SceneObject> settingsUI;
    engine::Ref<LanguageUI> languagesUI;
    engine::Ref<engine::AudioSource> uiAudioSource;
    std::shared_ptr<engine::AudioClip> defaultUiClickSound;
    engine::Ref<engine::ui::Text> versionUI;
    engine::Ref<engine::SceneObject> arWarning;
    engine::Ref<engine::ui::Button> activateUSPsButton;
    engine::Ref<engine::ui::Button> desactivateUSPsButton;
    engine::Ref<engine::ui::Button> doorsButton;
    engine::Ref<engine::SceneObject> popupTesselo;
    engine::Ref<engine::SceneObject> popupQuillop;
    engine::Ref<engine::SceneObject> quitDriverViewPopup;
    engine::Ref<engine::SceneObject> doorsPopup;
    engine::Ref<engine::ui::Toggle> headsetIcon;
    engine::Ref<engine::ui::Toggle> headsetIconMainUI;
    engine::Ref<engine::ui::Button> resetPosIcon;
    engine::Ref<engine::ui::Switch> viewSwitch;
    engine::Ref<engine::SceneObject> drivingIcon;
    bool isPositionning { false };
    float initScale3dMode { 0.25f };
    engine::Ref<engine::SceneObject> rootSceneObject;
    engine::Ref<CarAnimated> currentCar;
    bool isFirstPositionning { true };
    bool wantToKeepDriverView { false };
    bool isDriverView { false };
    engine::Ref<engine::SceneObject> activeDriverSeat;
    bool isAllDoorsOpened { false };
    bool arIsDisabled { false };
    bool isLoadCarFromExterior { false };
    Pose carPoseBeforeDrive;
    AppARMode oldDisplayMode { CarDisplay3D };

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine WaitDescriptionsRoutine();
    engine::Routine ResetAppRoutine();

    engine::Connection headsetConnection;
};
