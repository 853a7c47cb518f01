#pragma once

#include "AppManagement/Singleton.h"

#include "engine/ar/ARTypes.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <memory>
#include <optional>
#include <string>

namespace engine {
class ARCameraBackground;
class AROcclusionManager;
class ARSession;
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
class CarConfiguratorManager;
class CarIconUI;
class CarsSpawner;
class ChooseCarUI;
class ChooseVersionUI;
class CarAnimated;
class TutoManager;
class TutoPopup;
class DisplayScale;
class InfoTrunkAccessoryUI;
class InteractionController;
class LanguageUI;
class LegalsUI;
class MenuBase;
class NotificationPopup;
class VersionMenu;

// The controller of the showroom scene: it owns the showroom's mode and its
// current car, waits for the start-up documents, then shows the language
// screen (first run) or starts the showroom.
//
// The road of a car: a card or the version chooser calls LoadCar, the car
// spawner loads the model and raises `carSpawned`, InitCar sets the car up,
// and EnableVisualization or CarIsDisplayed shows it with its menus. A
// configurable car with several versions stays hidden until the version
// chooser has its version and calls EnableVisualization. The
// driver view is a flag inside the 3D and AR modes; driving, the relay link
// and the object scan are modes of their own.
//
// Entering AR starts the AR session when it is not running yet: the studio
// camera gives way to the tracked AR camera over the room's picture, the car
// is hidden until the gestures place it on the floor, and the AR loading
// panel shows until the session tracks.
//
// References the scene may leave empty are tested before use.
class AppUIManager : public Singleton<AppUIManager> {
public:
    enum AppARMode : int {
        CarDisplay3D = 0,
        CarDisplayAR = 1,
        CarDriving = 2,
        RelayMR = 3,
        ScanObject = 4,
    };

    using Pose = engine::Pose;

    static const char* ModeName(AppARMode mode);
    static std::optional<AppARMode> ParseMode(const std::string& name);

    static constexpr const char* DriverViewExitHintPref = "DriverViewExitHintShown";
    // The country and language whose offer the configurator reads, whatever the user chose.
    static constexpr const char* ForcedConfigCountry = "FR_fr";

    AppUIManager() { isPersistant = false; }

    // Mode operations.
    void ChangeMode(AppARMode newMode, bool force);
    void ChangeMode(const std::string& modeId);
    // Between the 3D studio and AR, both ways (the car view's AR button).
    void SwitchMode();
    void RestoreDisplayMode();
    // Starts the app's scenes again (the settings screen, after the depth setting changed).
    void ResetApp();
    // The environment depth the AR session asks for; the car's shadow follows the stored depth setting.
    void SetDepthQuality(engine::EnvironmentDepthMode value);
    void SetRealScale();
    void SetRealScaleFromButton();
    void UpdateHeadsetIcon();
    void ShowLateralButtons(bool show);
    void ShowMainMenu(bool show, bool instantaneous);
    void PlayUIDefaultClick();
    // Starts the showroom once language and legal terms are settled.
    void LanguageValidated();
    bool IsDriverView() const { return isDriverView; }
    // Bound to the retry button of the failed catalogue: runs the start-up chain again.
    void RetryCatalog();
    // Shows the translation of `key` in the notification popup, when the scene has one.
    void Notify(const std::string& key);

    // Loading and display.
    // From a catalogue card: the card is told when the load ends (CarLoaded).
    void LoadCar(CarIconUI* iconUI);
    // From the version chooser, without a card.
    void LoadCar(const std::string& carID);
    // The common path: a new car id goes through the spawner, the current
    // car's id shows the car again without reloading it.
    void LoadCarInternal(const std::string& carID);
    // A car chosen on the linked device; downloads what is missing first.
    void LoadCarFromExterior(const std::string& carID);
    // Download handlers, listening only while their download runs.
    void CarReceived(const std::string& id, bool error);
    void CarConfigurationReceived(const std::string& id, bool error);
    // Listener of the spawner's `carSpawned`; null when the load failed.
    void InitCar(CarAnimated* car);
    void EnableVisualization();
    // Shows the car's menus and raises `onCarDisplayed`.
    void CarIsDisplayed();
    void CloseVisualization();
    void SetColor(const std::string& code, const std::string& codeSecondary);
    // Opens all doors and the trunk, or closes them.
    void SwitchAllDoors();
    // Whether the body animator's current state on `layer` is named `state`.
    bool CheckDoorState(const std::string& state, int layer) const;
    void EndCarControlTuto();
    void EndARTuto();

    // Driver view.
    void SwitchView();
    // Without a seat, the current car's driver seat.
    void DriverView(engine::SceneObject* seat);
    void NormalView();
    void SetDriverView(bool on, engine::SceneObject* seat);
    // End of the cockpit look's smooth exit: the camera stays where it is.
    void ExitDriverViewKeepCamera();
    void WantToKeepDriverView(bool want);
    // Offers to leave the driver view once the user camera is out of the car.
    void CheckDriverView();

    // Driving.
    void EndOfDriveRecord();

    // Trunk organiser.
    void InitTrunkOrganizer();
    void CloseOrganizer();
    // Names and sizes the luggage object tapped in the boot.
    void DisplayTrunkAccessoryInfo(engine::SceneObject& obj);

    // Relay with a headset.
    // Opens the headset list; the argument does not change what happens.
    void ActivateMRRelayMode(bool activate);
    void QuitRelayMode();
    void ResetPositionForRelay();

    AppARMode mode { CarDisplay3D };
    engine::Event<AppARMode> onAppModeChanged;
    engine::Event<> onCarDisplayed;

    int carLayer { 0 };
    engine::Ref<CarsSpawner> carSpawner;
    engine::Ref<CarConfiguratorManager> carConfiguratorMgr;
    engine::Ref<engine::Camera> view3DCamera;
    Pose initView3DCameraPose;
    engine::Ref<engine::SceneObject> studioBackdropCanvas;
    // The AR session, enabled while AR runs, its camera picture and the origin rig holding the AR camera.
    engine::Ref<engine::ARSession> arSessionComponent;
    engine::Ref<engine::ARCameraBackground> arCameraBackground;
    engine::Ref<engine::SceneObject> xrOrigin;
    engine::Ref<CameraCollider> cameraCollider;
    // The gestures: the studio orbit and the cockpit look.
    engine::Ref<InteractionController> interactionController;
    // The info panel of a luggage object tapped in the boot.
    engine::Ref<InfoTrunkAccessoryUI> trunkAccInfoUI;
    engine::Ref<engine::Camera> drivingCamera;
    engine::Ref<engine::Camera> arCamera;
    engine::Ref<engine::AROcclusionManager> occlusionManager;
    engine::Ref<engine::SceneObject> panelBGWithoutAR;
    engine::Ref<engine::SceneObject> newUIInfo;
    engine::Ref<ARDisplayWindow> carDisplay;
    engine::Ref<ARDisplayWindow> carControls;
    engine::Ref<engine::SceneObject> topButtons;
    engine::Ref<MenuBase> mainMenu;
    // The car view's title bar: the car's name, its version and the version drop-down.
    engine::Ref<VersionMenu> versionMenu;
    engine::Ref<engine::SceneObject> waitingCatalogUI;
    engine::Ref<engine::SceneObject> waitingTranslationsUI;
    engine::Ref<engine::SceneObject> waitingColorsUI;
    // Takes the catalogue waiting panel's place once the start-up chain failed; it holds the retry button.
    engine::Ref<engine::SceneObject> catalogFailedUI;
    // Tells the user why an action did not happen (a failed download, a car that would not open).
    engine::Ref<NotificationPopup> notificationPopup;
    engine::Ref<engine::SceneObject> loadingARUI;
    engine::Ref<ChooseCarUI> chooseCarUI;
    engine::Ref<ChooseVersionUI> chooseVersionUI;
    engine::Ref<LegalsUI> legalsUI;
    engine::Ref<engine::SceneObject> settingsUI;
    engine::Ref<LanguageUI> languagesUI;
    engine::Ref<engine::AudioSource> uiAudioSource;
    std::shared_ptr<engine::AudioClip> defaultUiClickSound;
    // The AR scale badge, which the gestures drive.
    engine::Ref<DisplayScale> displayScale;
    engine::Ref<engine::ui::Text> versionUI;
    engine::Ref<engine::SceneObject> arWarning;
    engine::Ref<engine::ui::Button> activateUSPsButton;
    engine::Ref<engine::ui::Button> desactivateUSPsButton;
    engine::Ref<engine::ui::Button> doorsButton;
    engine::Ref<engine::SceneObject> popupTesselo;
    engine::Ref<engine::SceneObject> popupQuillop;
    engine::Ref<engine::SceneObject> quitDriverViewPopup;
    // The car-control and AR tutorials, and the one-time hint in the driver view.
    engine::Ref<TutoManager> tutoManager;
    engine::Ref<TutoPopup> driverViewExitHint;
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
    engine::Ref<CarIconUI> currentIconUI;
    Pose carPoseBeforeDrive;
    AppARMode oldDisplayMode { CarDisplay3D };

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    // The car catalogue and the version chooser leave the screen.
    void HideCatalogue();
    // Starts the AR session anew and puts the AR camera in the studio camera's place.
    void StartAR();
    engine::Routine WaitDescriptionsRoutine();
    engine::Routine ResetAppRoutine();
    engine::Routine GoToDrivingRoutine();
    engine::Routine DelayedDriverView();
    engine::Routine CloseVisualizationRoutine();
    // The car's shadow shows exactly when the stored depth setting is off.
    static void ApplyShadowRule(CarAnimated& car);
    // Points the studio camera at the whole of the car just shown.
    void FrameCar(CarAnimated& car);
    // The number of offer versions the configurator allows for this car; 0 without a manager.
    size_t AvailableVersionCount(CarAnimated* car) const;
    // Once per installation, in the 3D studio, when the scene has the hint.
    void TryShowDriverViewExitHint();
    // Whether the local model bundle of that car is on the device; false for a refused id.
    bool CarBundleExists(const std::string& carID) const;

    engine::Connection headsetConnection;
    engine::Connection arStateConnection;
    engine::Connection spawnerConnection;
    engine::Connection framingConnection;
    engine::Connection carReceivedConnection;
    engine::Connection carConfigurationConnection;
    engine::ScopedConnection endCarControlTutoConnection;
    engine::ScopedConnection endARTutoConnection;
    engine::RoutineHandle drivingRoutine;
    // The end of a recorded drive, while a drive started without the app waits for it.
    engine::Connection recordEndedConnection;
    engine::RoutineHandle delayedDriverViewRoutine;
    engine::RoutineHandle closeVisualizationRoutine;
};
