// Sections of this file:
//   Start: creation step, first frame, the start-up waiting routine, LanguageValidated.
//   Modes: ChangeMode and its helpers, the app reset, headset icons, menus, click sound.
//   Frame and destroy steps.
//   Loading and display: LoadCar, the downloads of a car chosen on the linked device,
//     InitCar, EnableVisualization, CarIsDisplayed, CloseVisualization, paint, doors.
//   Driver view.
//   Driving: the glide to the chase point, the end of a recorded drive.
//   Trunk organiser.
//   Relay with a headset.

#include "AppManagement/AppUIManager.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "Vehicles/Driving/CarUserControl.h"
#include "Vehicles/Driving/EngineSound.h"
#include "Vehicles/Driving/FollowCameraRig.h"
#include "AppManagement/CarId.h"
#include "AppManagement/NightDayManager.h"
#include "AppManagement/TranslationManager.h"
#include "AppManagement/Utils/Application.h"
#include "AppManagement/Utils/LayersUtils.h"
#include "Interaction/ARViewPositionningManager.h"
#include "Interaction/CameraCollider.h"
#include "Interaction/InteractionController.h"
#include "UI/InfoTrunkAccessoryUI.h"
#include "BootOrganizer/TrunkManager.h"
#include "Interaction/ViewPositionningManager.h"
#include "UI/ARDisplayWindow.h"
#include "UI/ChooseCarUI.h"
#include "UI/ChooseVersionUI.h"
#include "UI/CarConfiguratorMenuUI.h"
#include "UI/CarIconUI.h"
#include "UI/LanguageUI.h"
#include "UI/LegalsUI.h"
#include "UI/MenuBase.h"
#include "UI/NotificationPopup.h"
#include "UI/UspUI.h"
#include "UI/TutoManager.h"
#include "UI/TutoPopup.h"
#include "UI/VersionMenu.h"
#include "UI/HeadsetChoiceUI.h"
#include "Network/NetworkSync.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/BundleLoadMark.h"
#include "Vehicles/CarConfigurator.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/CarsSpawner.h"
#include "Vehicles/ColorsDictionnary.h"
#include "Vehicles/Content/WebServer.h"

#include "engine/ar/ARCameraBackground.h"
#include "engine/ar/ARDevice.h"
#include "engine/ar/AROcclusionManager.h"
#include "engine/ar/ARSession.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/media/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/StudioStage.h"
#include "engine/ui/Button.h"
#include "engine/ui/Switch.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <array>
#include <cmath>
#include <filesystem>

namespace {

// The index of an entry is the numeric value of its AppARMode, and both ModeName and ParseMode
// lean on that. A mode added in the middle of the enum without a matching entry here would shift
// the names after it in both directions, from mode to text and from text to mode.
constexpr std::array<const char*, 5> ModeNames { "CarDisplay3D", "CarDisplayAR", "CarDriving", "RelayMR", "ScanObject" };

// Layers 1 to 5 of a car's body animator: the four doors, then the trunk.
struct DoorLayer {
    int layer;
    const char* openTrigger;
    const char* closeTrigger;
};
// The layer is used to read a door's state and the trigger to move it, so the two in a row must
// address the same door. With a mismatched row, SwitchAllDoors would test one door and move
// another.
constexpr std::array<DoorLayer, 5> DoorLayers { {
    { 1, "OpenFLDoor", "CloseFLDoor" },
    { 2, "OpenFRDoor", "CloseFRDoor" },
    { 3, "OpenRLDoor", "CloseRLDoor" },
    { 4, "OpenRRDoor", "CloseRRDoor" },
    { 5, "OpenTrunk", "CloseTrunk" },
} };

// A reference that gives null is skipped without a word, which lets the code switch optional
// panels of the scene without testing each of them first.
void SetActive(const engine::Ref<engine::SceneObject>& object, bool active)
{
    if (auto* o = object.Get()) {
        o->SetActive(active);
    }
}

// Switches the whole object that carries the component, with what hangs below it, and not just the
// component. Where only the component has to stop, as with the AR session, the code calls
// SetEnabled instead.
template<typename T>
void SetObjectActive(const engine::Ref<T>& component, bool active)
{
    if (auto* c = component.Get()) {
        c->Owner().SetActive(active);
    }
}

// Null when the reference holds no component, so a scene without that camera leaves a null userCam
// and not an invalid one.
template<typename T>
engine::SceneObject* ObjectOf(const engine::Ref<T>& component)
{
    auto* c = component.Get();
    return c ? &c->Owner() : nullptr;
}

}

// A value outside the table gives an empty text and no read past its end. The cast to an unsigned
// type covers negative values too: -1 becomes the largest size_t and fails the same test.
const char* AppUIManager::ModeName(AppARMode mode)
{
    auto index = static_cast<size_t>(mode);
    return index < ModeNames.size() ? ModeNames[index] : "";
}

// Exact, case-sensitive comparison against the table. "CarDriving" is found at index 2 and gives
// the mode of value 2, while "cardriving" gives nothing, which the text form of ChangeMode logs
// and ignores.
std::optional<AppUIManager::AppARMode> AppUIManager::ParseMode(const std::string& name)
{
    for (size_t i = 0; i < ModeNames.size(); ++i) {
        if (name == ModeNames[i]) {
            return static_cast<AppARMode>(i);
        }
    }
    return std::nullopt;
}

void AppUIManager::Awake()
{
    Singleton::Awake();
    // An instance marked for removal must stop before it touches shared state: going on, it would
    // add its own handlers to the spawner and to the app's events, and replace the root that the
    // app publishes.
    if (willBeDestroyed) {
        return;
    }
    if (auto* camera = view3DCamera.Get()) {
        // Read before anything moves the camera, because this pose is the 3D view's home:
        // ChangeMode puts the camera back here on each entry into the studio.
        initView3DCameraPose.position = camera->GetTransform().Position();
        initView3DCameraPose.rotation = camera->GetTransform().Rotation();
        // The studio reframes the car when the screen turns; the 3D view's home follows it.
        if (auto* framing = camera->GetComponent<engine::StudioFraming>()) {
            framingConnection = framing->framed.Add(this, [this](const Pose& pose) { initView3DCameraPose = pose; });
        }
    }
    // Puts the panels into a known state whatever they were when the scene was saved. Nothing is
    // opened for the user here; that is left to the waiting routine that Start launches.
    SetActive(panelBGWithoutAR, true);
    SetActive(quitDriverViewPopup, false);
    SetObjectActive(resetPosIcon, false);
    SetObjectActive(trunkAccInfoUI, false);
    SetActive(newUIInfo, false);
    SetObjectActive(desactivateUSPsButton, false);

    if (auto* spawner = carSpawner.Get()) {
        // InitCar gets the outcome of a load through this event and not from the call to the
        // spawner. A null car stands for a load that failed, and InitCar deals with it.
        spawnerConnection = spawner->carSpawned.Add(this, [this](CarAnimated* car) { InitCar(car); });
    }

    SetObjectActive(drivingCamera, false);
    SetActive(settingsUI, false);
    SetObjectActive(legalsUI, false);
    SetActive(arWarning, false);

    ShowLateralButtons(false);
    HideCatalogue();
    if (auto* menu = mainMenu.Get()) {
        menu->DisplayInstantaneous(false);
    }
    if (auto* bar = versionMenu.Get()) {
        bar->Show(false);
    }
    SetObjectActive(languagesUI, false);
    SetActive(popupTesselo, false);
    SetActive(popupQuillop, false);
    SetActive(doorsPopup, false);

    if (auto* app = AppManager::instance()) {
        headsetConnection = app->updatedHeadsetMRRelayID.Add(this, [this] { UpdateHeadsetIcon(); });
        // Published during creation, so that it is there when the waiting routine and
        // LanguageValidated switch the root on through the app's state.
        app->root = rootSceneObject;
    }
}

void AppUIManager::Start()
{
    auto* app = AppManager::instance();
    if (!app) {
        // The showroom was opened on its own: the app always starts from the splash.
        GetWorld().Scenes().LoadSceneAsync(0);
        return;
    }
    if (auto* translations = TranslationManager::instance()) {
        translations->SetLanguage(app->currentLanguage);
    }
    // This goes on over many frames while Start runs to its end, so nothing below may count on the
    // translations, the paints or the catalogue being there.
    StartRoutine(WaitDescriptionsRoutine());
    if (auto* tutorials = tutoManager.Get()) {
        endCarControlTutoConnection = tutorials->OnEndCarControlTuto.Add(this, [this] { EndCarControlTuto(); });
        endARTutoConnection = tutorials->OnEndARTuto.Add(this, [this] { EndARTuto(); });
    }

    if (auto* label = versionUI.Get()) {
        label->text = "v" + Utils::Application::GetAppVersion() + (app->isDevBuild ? "(beta)" : "");
    }
    // Three sources are tried in turn: the one set in the scene, one on this object, then a new
    // one. Only the new one is set up here, so a source from the scene keeps its own settings.
    if (!uiAudioSource.Get()) {
        uiAudioSource = GetComponent<engine::AudioSource>();
    }
    if (!uiAudioSource.Get()) {
        auto& source = Owner().AddComponent<engine::AudioSource>();
        source.SetLoop(false);
        if (defaultUiClickSound) {
            source.SetClip(defaultUiClickSound);
        }
        uiAudioSource = &source;
    }
    // A desktop screen does not sleep under the app, so only the frame rate is asked for.
    GetWorld().GetTime().targetFrameRate = 60;
    SetDepthQuality(app->IsDepthActivated() ? engine::EnvironmentDepthMode::Medium : engine::EnvironmentDepthMode::Disabled);
}

// Waits for the translations, the paints and the catalogue in that order, showing one waiting
// panel at a time and reporting how long each stage took. It polls flags once per frame, so a
// document that arrived early simply ends its stage at once. It finishes in LanguageValidated or
// on the language screen.
engine::Routine AppUIManager::WaitDescriptionsRoutine()
{
    // The start mark is taken again after each stage, so a reported time covers that stage alone
    // and not the time since launch.
    auto now = [this] { return GetWorld().GetTime().realtimeSinceStartup(); };
    auto* app = AppManager::instance();
    float start = now();

    SetActive(waitingCatalogUI, false);
    SetActive(waitingTranslationsUI, true);
    SetActive(waitingColorsUI, false);

    // The instance is fetched again on each turn because it may not exist yet or may change
    // between frames. Leaving the loop therefore also guarantees that app is not null.
    while (!(app = AppManager::instance()) || !app->TranslationsSetted()) {
        co_await engine::EndOfFrame {};
    }
    if (auto* analytics = Analytics::instance()) {
        analytics->AddTranslationsLoaded(now() - start);
    }
    start = now();
    SetActive(waitingTranslationsUI, false);
    SetActive(waitingColorsUI, true);

    while (!(app = AppManager::instance()) || !app->ColorsSetted()) {
        co_await engine::EndOfFrame {};
    }
    // ColorsSetted only says that the app holds the paint document; the dictionary has a flag of
    // its own, awaited next. This pause is part of the reported paint time: a document that comes
    // after 1.0 s is reported as 1.2 s or more.
    co_await engine::Seconds { 0.2f };
    for (;;) {
        auto* colors = ColorsDictionnary::instance();
        if (!colors) {
            // Waiting for a dictionary the scene does not have would hold the showroom for good.
            engine::Log::Error("[AppUIManager] No paint dictionary in the scene: paints are not awaited");
            break;
        }
        if (colors->colorsImported) {
            break;
        }
        co_await engine::EndOfFrame {};
    }
    if (auto* analytics = Analytics::instance()) {
        analytics->AddColorsLoaded(now() - start);
    }
    start = now();
    SetActive(waitingColorsUI, false);
    SetActive(waitingCatalogUI, true);

    // A chain that ended with no catalogue would leave the user waiting for good:
    // the failure shows, with its retry, until a catalogue comes.
    while (!(app = AppManager::instance()) || !app->CountriesSetted()) {
        auto* web = WebServer::instance();
        const bool failed = web && web->StartupFailed();
        SetActive(waitingCatalogUI, !failed);
        SetActive(catalogFailedUI, failed);
        co_await engine::EndOfFrame {};
    }
    if (auto* analytics = Analytics::instance()) {
        analytics->AddCatalogLoaded(now() - start);
    }
    SetActive(waitingCatalogUI, false);
    SetActive(catalogFailedUI, false);

    // No null test is needed: the catalogue loop ends only with a live instance. Both branches
    // need the catalogue and translations in place, which is why the choice is made after the last
    // stage.
    if (app->isLanguageChoosen) {
        engine::Log::Info("[AppUIManager] Language choosen");
        LanguageValidated();
    } else {
        SetActive(app->root, true);
        if (auto* screen = languagesUI.Get()) {
            screen->Show(true);
        }
    }
}

// Only starts the chain again. The failure panel is not touched here, since the waiting routine
// reads StartupFailed on every frame and swaps the two panels by itself.
void AppUIManager::RetryCatalog()
{
    PlayUIDefaultClick();
    if (auto* web = WebServer::instance()) {
        web->RetryStartup();
    }
}

// Takes a translation key, not a finished text: the key is translated when the popup is shown.
// Without a popup the raw key goes to the log, so the event still leaves a trace.
void AppUIManager::Notify(const std::string& key)
{
    if (auto* popup = notificationPopup.Get()) {
        popup->Show(TranslationManager::Translate(key));
    } else {
        engine::Log::Warning("[AppUIManager] No notification popup to show " + key);
    }
}

// Opens the showroom once the language is known. A car already standing in the scene is set up and
// shown through InitCar, as a spawned one would be; otherwise the catalogue opens and the car view
// is hidden.
void AppUIManager::LanguageValidated()
{
    // Forced, because the mode asked for is the one already held: an unforced call would return at
    // once and leave the cameras, the AR session and the root as the scene had them.
    ChangeMode(mode, true);
    UpdateHeadsetIcon();
    auto* app = AppManager::instance();

    auto* placed = GetWorld().FindObjectOfType<CarAnimated>();
    if (!placed) {
        if (app) {
            SetActive(app->root, true);
        }
        if (auto* catalogue = chooseCarUI.Get()) {
            catalogue->Show(true);
        }
        if (auto* window = carDisplay.Get()) {
            window->Hide();
        }
        return;
    }
    // A car the authors placed in the scene is shown as it is.
    placed->carId = engine::StringUtil::ToLowerAscii(placed->Owner().Name());
    // The offer has to be read before InitCar runs, since InitCar counts the car's versions to
    // decide whether it can be shown straight away.
    if (auto* manager = carConfiguratorMgr.Get(); manager && placed->configurator) {
        manager->Init(placed->carId, ForcedConfigCountry);
    }
    if (app) {
        placed->carName = app->GetCarName(placed->carId);
    }
    // Replaces the pose the car was placed with: the origin of its parent, then half a turn (pi
    // radians, 180 degrees) around the vertical axis.
    placed->GetTransform().SetLocalPosition(engine::Vec3 { 0.0f });
    placed->GetTransform().SetLocalRotation(glm::angleAxis(static_cast<float>(M_PI), engine::Vec3 { 0.0f, 1.0f, 0.0f }));
    InitCar(placed);
    HideCatalogue();
    if (auto* window = carDisplay.Get()) {
        window->Show();
    }
}

// Prepares the scene for newMode and records it as current only at the end. Throughout the body,
// mode is the mode being left and newMode the one being entered. Asking for the current mode does
// nothing unless force is set, which callers use to have cameras, panels and root set up again.
void AppUIManager::ChangeMode(AppARMode newMode, bool force)
{
    if (newMode == mode && !force) {
        return;
    }
    // Raised before anything has changed: handlers must use the mode passed to them, because the
    // mode field, the cameras and the current car are still those of the mode being left.
    onAppModeChanged(newMode);
    SetActive(studioBackdropCanvas, newMode == CarDisplay3D);
    auto* app = AppManager::instance();
    auto* car = currentCar.Get();

    switch (newMode) {
    case CarDisplay3D:
    case CarDisplayAR:
        if (auto* gestures = interactionController.Get()) {
            gestures->interactionMode = newMode == CarDisplay3D ? InteractionController::View3D : InteractionController::AR;
        }
        // Entering the studio undoes what StartAR sets up: the session, the AR camera, its
        // background and the XR origin go off, and the studio camera comes back at its home pose.
        if (newMode == CarDisplay3D) {
            if (auto* session = arSessionComponent.Get()) {
                session->SetEnabled(false);
                session->Owner().SetActive(false);
            }
            SetObjectActive(arCamera, false);
            if (auto* background = arCameraBackground.Get()) {
                background->SetEnabled(false);
            }
            if (auto* camera = view3DCamera.Get()) {
                camera->Owner().SetActive(true);
                camera->GetTransform().SetPositionAndRotation(initView3DCameraPose.position, initView3DCameraPose.rotation);
                if (auto* gestures = interactionController.Get()) {
                    gestures->ResetOrbit();
                }
            }
            if (car) {
                car->Owner().SetActive(true);
            }
            if (auto* root = rootSceneObject.Get()) {
                // The root may have been moved, or set to scale 1 by SetRealScale. The studio
                // needs it at the origin, without rotation, and at its own starting scale.
                root->GetTransform().SetPositionAndRotation(engine::Vec3 { 0.0f }, engine::Quat { 1.0f, 0.0f, 0.0f, 0.0f });
                root->GetTransform().SetLocalScale(engine::Vec3 { initScale3dMode });
            }
            SetActive(xrOrigin, false);
        } else if (auto* session = arSessionComponent.Get(); session && !session->IsEnabled()) {
            // Reached only when the session was off. With a session already running, the restart,
            // the first placing on a plane and the tutorial are all skipped.
            if (auto* analytics = Analytics::instance()) {
                analytics->AddActivateAREvent();
            }
            StartAR();
            if (auto* gestures = interactionController.Get()) {
                gestures->PlaceItToFirstPlane();
            }
            // Hidden until the gestures place it on the floor.
            if (car) {
                car->Owner().SetActive(false);
            }
            if (auto* tutorials = tutoManager.Get()) {
                // The AR tutorial teaches the AR gestures: what the studio's did before does not count.
                if (auto* gestures = interactionController.Get()) {
                    gestures->ResetUsage();
                }
                tutorials->LaunchARTutoPopups();
            }
            SetActive(loadingARUI, true);
        }
        // Lifts the forced hiding that ScanObject puts on the collider.
        if (auto* collider = cameraCollider.Get()) {
            collider->forceHide = false;
        }
        if (car) {
            car->ActivateDriving(false);
            car->SetNight(false);
        }
        // Every return to the studio or AR comes back by day.
        if (auto* lighting = NightDayManager::instance()) {
            lighting->SetNight(false);
        }
        // The car view's buttons act on a car: before there is one (the first-run
        // screens, a start without a catalogue) they would lead nowhere.
        if (auto* window = carDisplay.Get(); window && car) {
            window->Show();
        }
        UpdateHeadsetIcon();
        SetObjectActive(drivingCamera, false);
        // mode still names the mode being left, so this block is the clean-up of a drive. The car
        // goes back to the local pose that GoToDrivingRoutine stored before the glide.
        if (mode == CarDriving) {
            if (auto* controls = carControls.Get()) {
                controls->Hide();
            }
            // A drive left during the glide must not start once the studio or AR is back.
            StopRoutine(drivingRoutine);
            if (car) {
                car->GetTransform().SetLocalPosition(carPoseBeforeDrive.position);
                car->GetTransform().SetLocalRotation(carPoseBeforeDrive.rotation);
            }
            // The root state is the AR view's; the manager routes by the current mode,
            // which still says driving here, so the AR view restores it directly.
            auto* views = ViewPositionningManager::instance();
            if (auto* ar = views ? views->arViewPositionningManager.Get() : nullptr) {
                ar->RestoreRootState();
            }
        }
        // CheckDriverView measures the distance to the seat from userCam, so it has to name the
        // camera of the mode being entered. It is read by other components as well, which is why
        // it lives in the app's state.
        if (app) {
            auto* camera = newMode == CarDisplayAR ? ObjectOf(arCamera) : ObjectOf(view3DCamera);
            app->userCam = camera;
        }
        isDriverView = false;
        // Without notifying: the switch's own handler would leave the driver view a second time.
        if (auto* sw = viewSwitch.Get()) {
            sw->SetIsOnWithoutNotify(false);
        }
        break;
    case CarDriving:
        if (auto* analytics = Analytics::instance()) {
            analytics->AddAnimationEvent(car ? car->carId : std::string(), "Driving");
        }
        SetObjectActive(headsetIcon, false);
        if (app && drivingCamera.Get()) {
            app->userCam = ObjectOf(drivingCamera);
        }
        // Stored while mode still holds the mode the drive starts from; RestoreDisplayMode and
        // EndOfDriveRecord go back to this value.
        oldDisplayMode = mode;
        // This call returns long before the drive begins: mode says CarDriving at once, while the
        // controls and the cameras change about two seconds later. The handle is kept so that
        // leaving during the glide can stop the routine.
        drivingRoutine = StartRoutine(GoToDrivingRoutine());
        if (auto* tutorials = tutoManager.Get()) {
            tutorials->CloseAllPopups();
        }
        break;
    case RelayMR:
        if (auto* tutorials = tutoManager.Get()) {
            tutorials->CloseAllPopups();
        }
        if (app) {
            app->isMRLinkActive = true;
        }
        // The car is destroyed and not hidden, and both references to it are dropped. With no
        // current car, LoadCarInternal sends the next choice to the spawner even when it has the
        // same id, and no component that reads the app's car is left with the old one.
        if (car) {
            GetWorld().Destroy(car->Owner());
            currentCar.Reset();
            if (app) {
                app->currentCar.Reset();
            }
        }
        SetObjectActive(resetPosIcon, true);
        SetRealScale();
        if (auto* sync = NetworkSync::instance(); sync && sync->chooseCarUI) {
            sync->chooseCarUI->UpdateCarList();
        }
        SetActive(studioBackdropCanvas, true);
        // QuitRelayMode reads this to know that leaving the relay must load the first scene again.
        arIsDisabled = true;
        for (auto* icon : { headsetIcon.Get(), headsetIconMainUI.Get() }) {
            if (icon) {
                icon->interactable = true;
                icon->SetIsOnWithoutNotify(true);
            }
        }
        oldDisplayMode = mode;
        break;
    case ScanObject:
        // Coming from the studio the session is off and has to be started. Coming from AR it runs
        // on, so a scan does not throw away the tracking already gained.
        if (auto* session = arSessionComponent.Get(); session && !session->IsEnabled()) {
            StartAR();
        }
        if (car) {
            car->Owner().SetActive(false);
        } else {
            engine::Log::Error("[AppUIManager] Object scan without a current car");
        }
        if (auto* collider = cameraCollider.Get()) {
            collider->Reset();
            collider->forceHide = true;
        }
        if (auto* window = carDisplay.Get()) {
            window->Hide();
        }
        if (app) {
            app->userCam = ObjectOf(arCamera);
        }
        oldDisplayMode = mode;
        break;
    }

    // Set last on purpose. Moved above the switch, it would make oldDisplayMode store the new mode
    // and would keep the clean-up of a drive from ever being reached.
    mode = newMode;
    engine::Log::Info(std::string("[AppUIManager] App Mode switched : ") + ModeName(mode));
    if (auto* gestures = interactionController.Get()) {
        gestures->ResetARPosition();
    }
}

// Hands the view from the studio camera to the AR one and resets the session, both for the AR
// display and for an object scan. Without a session in the scene the cameras are still swapped,
// but nothing starts tracking.
void AppUIManager::StartAR()
{
    auto* session = arSessionComponent.Get();
    if (session) {
        session->Owner().SetActive(true);
    }
    SetObjectActive(arCamera, true);
    if (session) {
        session->SetEnabled(true);
    }
    if (auto* background = arCameraBackground.Get()) {
        background->SetEnabled(true);
    }
    if (session) {
        session->Reset();
    }
    SetObjectActive(view3DCamera, false);
    SetActive(xrOrigin, true);
    if (auto* gestures = interactionController.Get()) {
        gestures->ResetARPosition();
    }
    // The loading panel says the session is starting: it goes once the session tracks.
    arStateConnection.Disconnect();
    // The handler removes itself at the first tracking state, so tracking that is lost and found
    // again later no longer touches the loading panel. A new start connects a new handler.
    arStateConnection = engine::ARDevice::Of(GetWorld()).stateChanged.Add(this, [this](engine::ARSessionState state) {
        if (state == engine::ARSessionState::SessionTracking) {
            SetActive(loadingARUI, false);
            arStateConnection.Disconnect();
        }
    });
}

// Smoothing is requested only when depth is on. The shadow is then brought in line, but by the
// stored depth setting and not by the value passed in, so a caller that changes the setting must
// store it before calling this.
void AppUIManager::SetDepthQuality(engine::EnvironmentDepthMode value)
{
    auto* occlusion = occlusionManager.Get();
    if (!occlusion) {
        return;
    }
    occlusion->requestedEnvironmentDepthMode = value;
    occlusion->environmentDepthTemporalSmoothingRequested = value != engine::EnvironmentDepthMode::Disabled;
    if (auto* car = currentCar.Get()) {
        ApplyShadowRule(*car);
    }
}

// The text must match an entry of ModeNames exactly. The change is not forced, so naming the
// current mode has no effect.
void AppUIManager::ChangeMode(const std::string& modeId)
{
    auto parsed = ParseMode(modeId);
    if (!parsed) {
        engine::Log::Error("[AppUIManager] Can't find enum to display : " + modeId);
        return;
    }
    ChangeMode(*parsed, false);
}

// Toggles between the studio and AR only. While driving, in the relay or during a scan it does
// nothing, as those modes have their own ways out.
void AppUIManager::SwitchMode()
{
    if (mode == CarDisplay3D) {
        ChangeMode(CarDisplayAR, false);
    } else if (mode == CarDisplayAR) {
        ChangeMode(CarDisplay3D, false);
    }
}

// Returns at once; the scene is loaded two seconds later by the routine, and the showroom stays
// alive in between.
void AppUIManager::ResetApp() { StartRoutine(ResetAppRoutine()); }

engine::Routine AppUIManager::ResetAppRoutine()
{
    // The simulated AR has no loader to restart: the first scene builds the showroom, and a new session with it.
    co_await engine::Seconds { 2.0f };
    GetWorld().Scenes().LoadSceneAsync(0);
}

// Goes back to the mode that a drive, a scan or the relay replaced. Forced, because mode may
// already hold that value while the cameras and panels still need setting up.
void AppUIManager::RestoreDisplayMode() { ChangeMode(oldDisplayMode, true); }

void AppUIManager::SetRealScale()
{
    if (auto* root = rootSceneObject.Get()) {
        root->GetTransform().SetLocalScale(engine::Vec3 { 1.0f });
    }
}

// The button's way in, which also counts the event. The relay and the drive call SetRealScale
// directly, so a scale the app sets by itself is not recorded as a user's action.
void AppUIManager::SetRealScaleFromButton()
{
    if (auto* analytics = Analytics::instance()) {
        analytics->AddRealScaleEvent();
    }
    SetRealScale();
}

// The two headset icons depend on the stored ids and show when there is at least one; the reset
// icon depends only on the mode. It also runs whenever the app announces a change of ids, so an
// icon appears or goes without a change of mode.
void AppUIManager::UpdateHeadsetIcon()
{
    auto* app = AppManager::instance();
    bool show = app && !app->GetMRRelayHeadsetIDs().empty();
    SetObjectActive(headsetIcon, show);
    SetObjectActive(headsetIconMainUI, show);
    SetObjectActive(resetPosIcon, mode == RelayMR);
}

void AppUIManager::ShowLateralButtons(bool show) { SetActive(topButtons, show); }

void AppUIManager::ShowMainMenu(bool show, bool instantaneous)
{
    auto* menu = mainMenu.Get();
    if (!menu) {
        return;
    }
    if (instantaneous) {
        menu->DisplayInstantaneous(show);
    } else {
        menu->Display(show);
    }
}

// The clip is set again at each click because the source may come from the scene with another clip
// in it. Without a default sound, the source plays whatever clip it already has.
void AppUIManager::PlayUIDefaultClick()
{
    if (auto* source = uiAudioSource.Get()) {
        if (defaultUiClickSound) {
            source->SetClip(defaultUiClickSound);
        }
        source->Play();
    }
}

void AppUIManager::Update()
{
    auto& input = GetWorld().GetInput();
    if (!input.GetKeyDown(engine::Key::T)) {
        return;
    }
    // A keyboard's T: close the open main menu, or go back to the catalogue.
    if (auto* menu = mainMenu.Get(); menu && menu->IsOpen()) {
        menu->Close();
        return;
    }
    if (auto* catalogue = chooseCarUI.Get()) {
        catalogue->Show(false);
    }
    if (auto* window = carDisplay.Get()) {
        window->Hide();
    }
    // The catalogue's cards are see-through at their edges: the car leaves with its view.
    SetObjectActive(currentCar, false);
}

void AppUIManager::HideCatalogue()
{
    if (auto* catalogue = chooseCarUI.Get()) {
        catalogue->Hide();
    }
    if (auto* chooser = chooseVersionUI.Get()) {
        chooser->Hide();
    }
}

void AppUIManager::OnDestroy()
{
    spawnerConnection.Disconnect();
    framingConnection.Disconnect();
    carReceivedConnection.Disconnect();
    carConfigurationConnection.Disconnect();
    headsetConnection.Disconnect();
    arStateConnection.Disconnect();
    Singleton::OnDestroy();
}

// Loading and display.

void AppUIManager::LoadCar(CarIconUI* iconUI)
{
    // A card press is a choice made on this device, so a request still pending from the linked
    // device loses its right to be shown at once in InitCar.
    isLoadCarFromExterior = false;
    PlayUIDefaultClick();
    // Stored even when null, so that a call without a card also forgets the card of the previous
    // choice.
    currentIconUI = iconUI;
    if (!iconUI) {
        return;
    }
    // The offer is read before the load starts: both LoadCarInternal and InitCar count the car's
    // versions, and that count comes from the manager.
    if (iconUI->configurable) {
        if (auto* manager = carConfiguratorMgr.Get()) {
            manager->Init(iconUI->carId, ForcedConfigCountry);
        } else {
            engine::Log::Error("[AppUIManager] No configurator manager to read the offer of " + CarId::Printable(iconUI->carId));
        }
    }
    LoadCarInternal(iconUI->carId);
}

// The count decides how a configurable car opens: with one version it is shown directly, with
// several it waits for the version chooser. Without a manager the answer is 0, which
// LoadCarInternal refuses when the choice came from a configurable card.
size_t AppUIManager::AvailableVersionCount(CarAnimated* car) const
{
    auto* manager = carConfiguratorMgr.Get();
    return manager ? manager->GetAvailableVersions(car).size() : 0;
}

void AppUIManager::LoadCar(const std::string& carID)
{
    // No card takes part in this load. Forgetting the previous one keeps it from being told that
    // its car has loaded or failed when another car arrives.
    currentIconUI.Reset();
    LoadCarInternal(carID);
}

// A car that is not the current one goes to the spawner, and the work continues in InitCar when
// the spawner reports back. The rest of this method only serves a choice of the car that is
// already current, for which no such event will come.
void AppUIManager::LoadCarInternal(const std::string& carID)
{
    auto* car = currentCar.Get();
    if (!car || car->carId != carID) {
        if (auto* spawner = carSpawner.Get()) {
            spawner->LoadCar(carID);
        } else {
            engine::Log::Error("[AppUIManager] No car spawner to load " + CarId::Printable(carID));
        }
        return;
    }
    // The car is already current: show it again without reloading it.
    auto* app = AppManager::instance();
    auto* card = currentIconUI.Get();
    const bool fromConfigurableCard = card && card->configurable;
    // The count is 0 for a plain card too, without that being an error, so the test that follows
    // needs both values. A plain card gives false and 0 and passes; a configurable card with true
    // and 0 is turned away.
    const size_t versionCount = fromConfigurableCard ? AvailableVersionCount(app ? app->currentCar.Get() : car) : 0;
    if (fromConfigurableCard && versionCount == 0) {
        engine::Log::Error("[AppUIManager] Load car with no versions available! ");
        if (app) {
            app->currentCar = nullptr;
        }
        card->CarLoaded();
        return;
    }
    HideCatalogue();
    if (card) {
        card->CarLoaded();
        // One version leaves nothing to choose, so the car view opens at once. With several, the
        // view waits for the choice of a version.
        if (fromConfigurableCard && versionCount == 1) {
            CarIsDisplayed();
        }
    }
    if (!app || !app->IsCarConfigurable(carID)) {
        CarIsDisplayed();
    }
    // A choice made on the linked device is shown whatever its number of versions. The flag is
    // used up here because InitCar, which normally clears it, does not run for a car that is
    // already current.
    if (isLoadCarFromExterior) {
        isLoadCarFromExterior = false;
        CarIsDisplayed();
    }
}

// Looks for the bundle under cars/<id> in the bundles folder. A path that Join refuses counts as
// no bundle, and so does one the load mark calls unusable; the callers then ask for a download.
bool AppUIManager::CarBundleExists(const std::string& carID) const
{
    auto* app = AppManager::instance();
    if (!app) {
        return false;
    }
    auto path = engine::Paths::Join(app->BundlesFolder(), { "cars", carID });
    return path && BundleLoadMark::Usable(*path);
}

// Opens a car chosen on the linked device by the shortest way: the current car is just shown, a
// configurable one first gets its configuration, and any other is loaded from its local bundle or
// downloaded. The downloads end in CarConfigurationReceived and CarReceived.
void AppUIManager::LoadCarFromExterior(const std::string& carID)
{
    // The id comes from the peer and becomes file names and addresses.
    if (!CarId::Check(carID, "AppUIManager")) {
        return;
    }
    auto* car = currentCar.Get();
    if (car && car->carId == carID) {
        car->Owner().SetActive(true);
        if (auto* window = carDisplay.Get()) {
            window->Show();
        }
        return;
    }
    // Has to outlive the downloads: it stays set until InitCar or LoadCarInternal shows the car,
    // or until a press on a card cancels it.
    isLoadCarFromExterior = true;
    auto* app = AppManager::instance();
    auto* web = WebServer::instance();
    if (app && app->IsCarConfigurable(carID)) {
        if (!web) {
            engine::Log::Error("[AppUIManager] No download service for the configuration of " + CarId::Printable(carID));
            return;
        }
        carConfigurationConnection.Disconnect();
        carConfigurationConnection = web->carConfigurationReceived.Add(
            this, [this](const std::string& id, bool error) { CarConfigurationReceived(id, error); });
        // Asked for after the handler is connected, so that an answer given during the call itself
        // is not missed.
        web->DownloadCarConfiguration(carID);
        return;
    }
    if (CarBundleExists(carID)) {
        currentIconUI.Reset();
        LoadCarInternal(carID);
        return;
    }
    if (!web) {
        engine::Log::Error("[AppUIManager] No download service for " + CarId::Printable(carID));
        return;
    }
    carReceivedConnection.Disconnect();
    carReceivedConnection = web->carReceived.Add(this, [this](const std::string& id, bool error) { CarReceived(id, error); });
    web->DownloadCar(carID, false, nullptr, false);
}

void AppUIManager::CarReceived(const std::string& id, bool error)
{
    // The handler serves one answer. Disconnected first, it cannot open a car when a later
    // download reports through the same event.
    carReceivedConnection.Disconnect();
    if (error) {
        return;
    }
    currentIconUI.Reset();
    LoadCarInternal(id);
    HideCatalogue();
    if (auto* window = carDisplay.Get()) {
        window->Show();
    }
}

// Second stage for a configurable car: its offer is read, then the bundle is loaded if it is
// already on the device, or downloaded with CarReceived as the last stage. On an error nothing is
// loaded and the current car stays.
void AppUIManager::CarConfigurationReceived(const std::string& id, bool error)
{
    carConfigurationConnection.Disconnect();
    if (error) {
        return;
    }
    if (auto* manager = carConfiguratorMgr.Get()) {
        manager->Init(id, ForcedConfigCountry);
    }
    if (CarBundleExists(id)) {
        currentIconUI.Reset();
        LoadCarInternal(id);
        HideCatalogue();
        if (auto* window = carDisplay.Get()) {
            window->Show();
        }
        return;
    }
    auto* web = WebServer::instance();
    if (!web) {
        engine::Log::Error("[AppUIManager] No download service for " + CarId::Printable(id));
        return;
    }
    carReceivedConnection.Disconnect();
    carReceivedConnection = web->carReceived.Add(this, [this](const std::string& carId, bool failed) { CarReceived(carId, failed); });
    web->DownloadCar(id, true, nullptr, false);
}

// Runs for each outcome the spawner reports, and directly for a car placed in the scene. It makes
// the car current, hands it to the configurator, the version bar and the menus, and decides
// whether it can be seen now or must wait for a version.
void AppUIManager::InitCar(CarAnimated* car)
{
    auto* app = AppManager::instance();
    // Both references are written before the null test, so a failed load clears them too and no
    // component goes on using the previous car.
    currentCar = car;
    if (app) {
        app->currentCar = car;
    }
    if (!car) {
        // The spawner logged why; the catalogue is the way back, and the user is told.
        // The card that opened the car takes presses again, and so does every other card.
        if (auto* card = currentIconUI.Get()) {
            card->LoadFailed();
        }
        if (auto* catalogue = chooseCarUI.Get()) {
            catalogue->Show(false);
        }
        Notify("[CAR_OPEN_FAILED]");
        return;
    }
    if (auto* catalogue = chooseCarUI.Get()) {
        catalogue->isFirstDisplay = false;
    }
    if (auto* card = currentIconUI.Get()) {
        card->CarLoaded();
        card->AskUpdateUI();
    }
    if (auto* manager = carConfiguratorMgr.Get()) {
        manager->SetCar(car);
    }
    if (app) {
        car->carName = app->GetCarName(car->carId);
        // A configurable car's definition is its version's label, which the configurator sets.
        if (!car->configurator) {
            car->carDefinition = app->GetCarDefinition(car->carId);
        }
    }
    if (auto* bar = versionMenu.Get()) {
        bar->SetCar(car);
    }
    ApplyShadowRule(*car);
    // Controls follow what the car has: no driver's seat disables the view switch, no user control
    // hides the driving icon, and no body animator disables the doors button.
    if (auto* sw = viewSwitch.Get()) {
        sw->interactable = car->driverView.Get() != nullptr;
    }
    if (auto* collider = cameraCollider.Get()) {
        collider->Reset();
    }
    SetActive(popupTesselo, car->carId == "tesselo");
    // Its popup belongs to the headset role, which this build never takes.
    SetActive(popupQuillop, false);
    if (auto* analytics = Analytics::instance()) {
        analytics->AddCarEvent(car->carId, car->carDefinition);
    }
    if (auto* menu = mainMenu.Get()) {
        menu->ReorganizeItems();
    }
    SetActive(drivingIcon, car->carUserControl.Get() != nullptr);
    if (auto* button = doorsButton.Get()) {
        button->interactable = car->bodyAnimator.Get() != nullptr;
    }
    if (auto* body = car->carBody.Get()) {
        // The setting is a mask while the objects need a layer number. A negative result means the
        // mask gives no layer, and the body then keeps the layers it came with.
        int layer = Utils::LayersUtils::LayermaskToLayer(carLayer);
        if (layer >= 0) {
            Utils::LayersUtils::SetLayerRecursively(*body, layer);
        }
    }
    // In the relay the car shows at once and also goes to the relay's own configurator, which
    // would otherwise still hold the previous car.
    if (mode == RelayMR) {
        if (auto* sync = NetworkSync::instance(); sync && sync->configuratorUI) {
            sync->configuratorUI->SetCar(car);
        }
        car->Owner().SetActive(true);
        CarIsDisplayed();
    }
    // Shown without waiting for the version chooser, since the choice was made on the other
    // device. Clearing the flag returns the next car to the usual rule.
    if (isLoadCarFromExterior) {
        isLoadCarFromExterior = false;
        car->Owner().SetActive(true);
        CarIsDisplayed();
    }
    // Several versions: the car stays hidden until the version chooser has one.
    if (!car->configurator || AvailableVersionCount(car) == 1) {
        EnableVisualization();
    }
    FrameCar(*car);
    if (isDriverView) {
        // The car was replaced while seated: sit in the new car once it stands.
        NormalView();
        delayedDriverViewRoutine = StartRoutine(DelayedDriverView());
    }
}

void AppUIManager::FrameCar(CarAnimated& car)
{
    // Cars differ in size: the studio camera frames this one's own box, its
    // blob shadow left out (it is wider than the car).
    auto* camera = view3DCamera.Get();
    auto* framing = camera ? camera->GetComponent<engine::StudioFraming>() : nullptr;
    // Framing concerns the studio camera only, so in any other mode the car's box is not passed
    // on.
    if (!framing || mode != CarDisplay3D) {
        return;
    }
    auto* shadow = car.shadow.Get();
    // The shadow is left out by the name of its object, with "Shadow" as the name to look for when
    // the car has no reference to one. If no box can be measured, the camera keeps the box of the
    // previous car.
    if (auto box = engine::StudioStage::ModelBounds(car.Owner(), shadow ? std::string_view(shadow->Name()) : std::string_view("Shadow"))) {
        framing->SetBox(*box);
    }
}

void AppUIManager::ApplyShadowRule(CarAnimated& car)
{
    // Occlusion by the real floor replaces the shadow.
    auto* app = AppManager::instance();
    if (auto* shadow = car.shadow.Get()) {
        // Hidden with depth on; shown with depth off, and also when the app's state is absent.
        shadow->SetActive(!(app && app->IsDepthActivated()));
    }
}

engine::Routine AppUIManager::DelayedDriverView()
{
    co_await engine::Seconds { 0.05f };
    // Without a given seat, DriverView takes the driver's seat of whichever car is current by
    // then, which is the new one.
    DriverView(nullptr);
}

// Makes the current car visible and opens its view. The first car shown this way outside the relay
// also starts the tutorial on handling a car.
void AppUIManager::EnableVisualization()
{
    HideCatalogue();
    if (auto* car = currentCar.Get()) {
        car->Owner().SetActive(true);
        // A spawned car runs its own creation step when it is first shown, and that shows its shadow.
        ApplyShadowRule(*car);
    }
    CarIsDisplayed();
    if (isFirstPositionning && mode != RelayMR) {
        auto* gestures = interactionController.Get();
        if (gestures) {
            // Gestures made before the tutorial must not count as steps already done in it, so the
            // record of use is emptied before it starts.
            gestures->ResetUsage();
        }
        // Dropped even when there is no tutorial to launch, so a later car does not try again. A
        // car shown in the relay leaves the flag set for the first one shown on this device.
        isFirstPositionning = false;
        if (auto* tutorials = tutoManager.Get(); tutorials && gestures) {
            tutorials->LaunchCarControlTutoPopups();
        }
    }
}

// The last step of each way that shows a car. It can run more than once for the same car: in the
// relay, for example, a car without versions gets here from InitCar and again from
// EnableVisualization. Steps added here, and handlers of onCarDisplayed, must bear being repeated.
void AppUIManager::CarIsDisplayed()
{
    // Back in the car view after the catalogue, which put the car away.
    SetObjectActive(currentCar, true);
    // The window first: the version bar may sit in it, and places its arrow by a routine.
    if (auto* window = carDisplay.Get()) {
        window->Show();
    }
    if (auto* bar = versionMenu.Get()) {
        bar->Show(true);
        if (auto* car = currentCar.Get()) {
            auto* app = AppManager::instance();
            bar->DisplayCarName(app ? app->GetCarName(car->carId) : car->carName, car->carDefinition);
        }
    }
    if (auto* menu = mainMenu.Get()) {
        // Closed before it is displayed, so that a menu left open under the previous car does not
        // come back unfolded.
        menu->Close();
        menu->Display(true);
    }
    ShowLateralButtons(true);
    onCarDisplayed();
}

void AppUIManager::CloseVisualization()
{
    if (auto* menu = mainMenu.Get()) {
        menu->Close();
    }
    // A second press while the menu is still closing replaces the routine, so two of them never
    // wait side by side.
    StopRoutine(closeVisualizationRoutine);
    closeVisualizationRoutine = StartRoutine(CloseVisualizationRoutine());
}

engine::Routine AppUIManager::CloseVisualizationRoutine()
{
    // The menu closes with an animation; it is hidden once that has ended.
    for (;;) {
        // Fetched again on each turn because the menu may go between two frames; without one, the
        // wait ends at once and the view is still hidden.
        auto* menu = mainMenu.Get();
        if (!menu || !menu->IsOpen()) {
            break;
        }
        co_await engine::EndOfFrame {};
    }
    if (auto* menu = mainMenu.Get()) {
        menu->DisplayInstantaneous(false);
    }
    if (auto* window = carDisplay.Get()) {
        window->Hide();
    }
    // The catalogue's cards are see-through at their edges: the car leaves with its view.
    SetObjectActive(currentCar, false);
}

void AppUIManager::SetColor(const std::string& code, const std::string& codeSecondary)
{
    auto* car = currentCar.Get();
    if (!car) {
        // Without a car the press has no effect, so it makes no click either.
        return;
    }
    PlayUIDefaultClick();
    car->SetColor(code, codeSecondary);
}

// False has two meanings here: the layer is in another state, or there is no car or no animator to
// ask. A caller must not read it as proof of the opposite state.
bool AppUIManager::CheckDoorState(const std::string& state, int layer) const
{
    auto* car = currentCar.Get();
    auto* animator = car ? car->bodyAnimator.Get() : nullptr;
    return animator && animator->GetCurrentAnimatorStateInfo(layer).IsName(state);
}

void AppUIManager::SwitchAllDoors()
{
    // isAllDoorsOpened sets the direction and each door's own state decides whether it moves. With
    // the flag false, four doors in "Close" and the trunk in "Open", the four doors get their open
    // triggers and the trunk stays. The next press closes whatever is in "Open" by then. "Wait" is
    // treated as closed.
    auto* car = currentCar.Get();
    if (!car || !car->bodyAnimator.Get()) {
        return;
    }
    // A door in the middle of its move is in none of these states and is left alone.
    for (const auto& door : DoorLayers) {
        if (isAllDoorsOpened) {
            if (CheckDoorState("Open", door.layer)) {
                car->LaunchAnimation(door.closeTrigger);
            }
        } else if (CheckDoorState("Close", door.layer) || CheckDoorState("Wait", door.layer)) {
            car->LaunchAnimation(door.openTrigger);
        }
    }
    // Flipped whether or not each door moved: it holds the direction for the next press and is not
    // a measure of the doors.
    isAllDoorsOpened = !isAllDoorsOpened;
}

void AppUIManager::EndCarControlTuto() { CarIsDisplayed(); }

void AppUIManager::EndARTuto() { }

// Driver view.

void AppUIManager::SwitchView()
{
    auto* sw = viewSwitch.Get();
    if (!sw) {
        return;
    }
    auto* analytics = Analytics::instance();
    // The switch has already changed when this runs, so its state is the view being asked for.
    // Code that moves the switch itself uses SetIsOnWithoutNotify and so does not come back
    // through here.
    if (sw->IsOn()) {
        if (analytics) {
            analytics->AddDriverViewEvent();
        }
        DriverView(nullptr);
    } else {
        if (analytics) {
            analytics->AddNormalViewEvent();
        }
        NormalView();
    }
}

// Moves the user's view to a seat; null means the driver's seat of the current car. The seat is
// remembered because CheckDriverView measures from it. In the relay nothing moves on this device:
// the request is sent to the headset.
void AppUIManager::DriverView(engine::SceneObject* seat)
{
    isDriverView = true;
    auto* car = currentCar.Get();
    if (!seat && car) {
        seat = car->driverView.Get();
    }
    activeDriverSeat = seat;
    if (mode == RelayMR) {
        // The headset shows the car; the switch only mirrors its view.
        if (auto* sync = NetworkSync::instance()) {
            sync->SendDriverView();
        }
        if (auto* sw = viewSwitch.Get()) {
            sw->SetIsOnWithoutNotify(true);
        }
        return;
    }
    if (!car || !seat) {
        return;
    }
    if (auto* views = ViewPositionningManager::instance()) {
        views->ScaleOverride(1.0f, true);
        views->SaveRootState();
        // Saved before the camera is moved, since NormalView returns to this position: saved
        // afterwards, it would be the seat itself.
        views->SaveCameraPosition();
        views->SetCameraPosition(seat->GetTransform(), true, true, true, engine::Vec3 { 0.0f }, nullptr);
    }
    // Each time the user sits down the question starts unanswered, so an earlier wish to stay does
    // not silence CheckDriverView.
    wantToKeepDriverView = false;
    TryShowDriverViewExitHint();
}

// Shown once and remembered in the stored preferences, where an absent value reads as 0. Only the
// studio counts: sitting down in another mode neither shows the hint nor uses it up.
void AppUIManager::TryShowDriverViewExitHint()
{
    auto* hint = driverViewExitHint.Get();
    auto& prefs = GetWorld().GetPrefs();
    if (!hint || mode != CarDisplay3D || prefs.GetInt(DriverViewExitHintPref, 0) == 1) {
        return;
    }
    prefs.SetInt(DriverViewExitHintPref, 1);
    hint->Show();
}

void AppUIManager::NormalView()
{
    isDriverView = false;
    if (mode == RelayMR) {
        if (auto* sync = NetworkSync::instance()) {
            sync->SendNormalView();
        }
        if (auto* sw = viewSwitch.Get()) {
            sw->SetIsOnWithoutNotify(false);
        }
        return;
    }
    if (!currentCar.Get()) {
        return;
    }
    auto* views = ViewPositionningManager::instance();
    if (views) {
        // The root is restored before the ways part below, because the smooth exit returns early
        // and needs it back just as much as the direct one.
        views->RestoreRootState();
    }
    // The cockpit look leaves the seat by flying back to its own orbit.
    auto* gestures = interactionController.Get();
    if (mode == CarDisplay3D && gestures && gestures->driverLookActiveState) {
        gestures->StartSmoothExit();
        return;
    }
    if (views) {
        views->RestoreCameraPosition();
    }
}

// For code that changes the view without the user touching the switch. A request for the view
// already held does nothing. A seat that cannot be found is refused before the switch moves, so
// the switch does not show a view that was not entered.
void AppUIManager::SetDriverView(bool on, engine::SceneObject* seat)
{
    if (on == isDriverView) {
        return;
    }
    auto* car = currentCar.Get();
    if (!seat && car) {
        seat = car->driverView.Get();
    }
    if (on && (!car || !seat)) {
        return;
    }
    if (auto* sw = viewSwitch.Get()) {
        sw->SetIsOnWithoutNotify(on);
    }
    if (on) {
        DriverView(seat);
    } else {
        NormalView();
    }
}

// Ends the driver view's state without moving the camera: the flags, the popup and the switch are
// cleared, but neither the root nor the camera position is restored. It suits a caller that places
// the camera itself, where NormalView would pull it back.
void AppUIManager::ExitDriverViewKeepCamera()
{
    if (!isDriverView) {
        return;
    }
    wantToKeepDriverView = false;
    isDriverView = false;
    SetActive(quitDriverViewPopup, false);
    if (auto* sw = viewSwitch.Get()) {
        sw->SetIsOnWithoutNotify(false);
    }
}

// Receives the answer to the popup that CheckDriverView opens. Staying silences the check until
// DriverView runs again; leaving goes through NormalView. The popup closes either way.
void AppUIManager::WantToKeepDriverView(bool want)
{
    wantToKeepDriverView = want;
    if (!want) {
        NormalView();
    }
    SetActive(quitDriverViewPopup, false);
}

// Asks whether to leave the driver view once the user's camera has moved out of the seat's box. A
// popup that is already open ends the check early, so the question stays where it was first put
// and does not follow the head.
void AppUIManager::CheckDriverView()
{
    auto* car = currentCar.Get();
    if (!isDriverView || !car || wantToKeepDriverView) {
        return;
    }
    auto* seat = activeDriverSeat.Get();
    if (!seat) {
        seat = car->driverView.Get();
    }
    auto* app = AppManager::instance();
    auto* camera = app ? app->userCam.Get() : nullptr;
    auto* popup = quitDriverViewPopup.Get();
    if (!seat || !camera || !popup || popup->ActiveSelf()) {
        return;
    }
    // The seat's box is 1 m on each side.
    engine::Vec3 away = camera->GetTransform().Position() - seat->GetTransform().Position();
    // Each axis is tested alone, not the straight distance. An offset of (0.3, 0.6, 0.0) is
    // outside because 0.6 exceeds 0.5, while (0.5, 0.5, 0.5) still counts as inside although it is
    // about 0.87 m away.
    bool outside = std::abs(away.x) > 0.5f || std::abs(away.y) > 0.5f || std::abs(away.z) > 0.5f;
    if (!outside) {
        return;
    }
    const auto& eye = camera->GetTransform();
    // Placed 0.4 m ahead of the eye. An eye at (0, 1, 0) looking along (0, 0, 1) puts the panel at
    // (0, 1, 0.4), and the difference (0, 0, 0.4) is the direction it then faces.
    engine::Vec3 at = eye.Position() + eye.Forward() * 0.4f;
    popup->SetActive(true);
    // A panel is read from behind its forward axis, so it looks along the camera's line of sight.
    popup->GetTransform().SetPositionAndRotation(at, engine::Math::LookRotation(at - eye.Position()));
}

// Driving.

engine::Routine AppUIManager::GoToDrivingRoutine()
{
    auto* car = currentCar.Get();
    if (!car) {
        co_return;
    }
    if (!AppManager::instance()) {
        co_await engine::Seconds { 2.0f };
        if (auto* still = currentCar.Get()) {
            // The end of a recorded drive goes back to the mode the drive started from.
            if (auto* input = still->carUserControl.Get()) {
                recordEndedConnection = input->recordEnded.Add(this, [this] { EndOfDriveRecord(); });
            }
            still->ActivateDriving(true);
        }
        co_return;
    }
    auto* views = ViewPositionningManager::instance();
    if (views) {
        views->SaveRootState();
    }
    // Kept in the parent's space, as ChangeMode writes it back with the local setters.
    // SetRealScale changes the root during the drive, and a world position taken now would no
    // longer fit.
    carPoseBeforeDrive.position = car->GetTransform().LocalPosition();
    carPoseBeforeDrive.rotation = car->GetTransform().LocalRotation();
    auto* chase = car->chaseCamPos.Get();
    if (auto* camera = drivingCamera.Get(); camera && chase) {
        if (views) {
            views->SetCameraPosition(chase->GetTransform(), true, true, false, engine::Vec3 { 0.0f }, nullptr);
        }
        // The driving camera waits at the chase point while the view in use glides there, so that
        // the later swap of cameras does not jump.
        camera->GetTransform().SetPositionAndRotation(chase->GetTransform().Position(), chase->GetTransform().Rotation());
    }
    // Linked before ActivateDriving, so the engine sound already has its listening camera when the
    // drive begins.
    if (auto* soundObject = car->engineSound.Get(); soundObject && drivingCamera) {
        if (auto* sound = soundObject->GetComponentInChildren<EngineSound>(true)) {
            sound->listeningCamera = &drivingCamera->Owner();
        }
    }

    co_await engine::Seconds { 2.0f };

    // The car may have gone during the glide (a new car, the relay link).
    car = currentCar.Get();
    if (!car) {
        co_return;
    }
    car->ActivateDriving(true);
    SetRealScale();
    // The rig keeps the chase point's offset at the car's real size.
    if (auto* camera = drivingCamera.Get()) {
        // Looked up and applied a second time because SetRealScale may just have moved the chase
        // point. With a root scaled to 0.5, a point 6 units behind the car lies 3 m away before
        // that call and 6 m after it.
        if (auto* chasePoint = car->chaseCamPos.Get()) {
            camera->GetTransform().SetPositionAndRotation(chasePoint->GetTransform().Position(), chasePoint->GetTransform().Rotation());
        }
        if (auto* rig = camera->GetComponent<FollowCameraRig>()) {
            rig->Follow(&car->Owner(), &car->Owner());
        }
    }
    // The controls take the car view's place.
    if (auto* window = carDisplay.Get()) {
        window->Hide();
    }
    // Turned on before the other two go off, so the swap does not pass through a state without an
    // active camera.
    SetObjectActive(drivingCamera, true);
    SetObjectActive(arCamera, false);
    SetObjectActive(view3DCamera, false);
    if (auto* controls = carControls.Get()) {
        controls->Show();
    }
}

void AppUIManager::EndOfDriveRecord()
{
    if (auto* car = currentCar.Get(); car && car->carUserControl) {
        car->carUserControl->recordEnded.Remove(recordEndedConnection);
    }
    // oldDisplayMode was stored by ChangeMode when it entered the drive, and it is still the mode
    // to go back to here.
    ChangeMode(oldDisplayMode, true);
}

// Trunk organiser.

void AppUIManager::InitTrunkOrganizer()
{
    auto* car = currentCar.Get();
    auto* trunk = car ? car->trunkView.Get() : nullptr;
    // Needs a car with a trunk view on this device; in the relay the local screen does not show
    // the car, so the organiser stays closed. What is changed below, the headset icon, the side
    // buttons and the trunk orbit, is set back by CloseOrganizer.
    if (!trunk || mode == RelayMR) {
        return;
    }
    SetObjectActive(headsetIcon, false);
    if (auto* manager = car->trunkManager.Get()) {
        manager->InitTrunkDisplay();
    }
    ShowLateralButtons(false);
    if (auto* views = ViewPositionningManager::instance()) {
        views->SetCameraPosition(trunk->GetTransform(), true, engine::Vec3 { 0.0f }, false, nullptr);
    }
    if (auto* gestures = interactionController.Get()) {
        gestures->SetTrunkOrbit(true);
    }
}

void AppUIManager::CloseOrganizer()
{
    auto* car = currentCar.Get();
    if (!car || !car->trunkView.Get()) {
        return;
    }
    if (auto* manager = car->trunkManager.Get()) {
        // Objects that were put out of the way for the organiser come back; the list may hold
        // empty references, which are passed over.
        for (const auto& hidden : manager->GetObjectsToHide()) {
            if (hidden) {
                hidden->SetActive(true);
            }
        }
    }
    // Not simply switched on again: the icon may show only if a headset id is stored, and this
    // call applies that rule.
    UpdateHeadsetIcon();
    if (auto* gestures = interactionController.Get()) {
        gestures->SetTrunkOrbit(false);
    }
    ShowLateralButtons(true);
}

void AppUIManager::DisplayTrunkAccessoryInfo(engine::SceneObject& obj)
{
    auto* app = AppManager::instance();
    auto* panel = trunkAccInfoUI.Get();
    if (!app || !panel) {
        return;
    }
    const std::string tapped = engine::StringUtil::ToLowerAscii(obj.Name());
    // Finds the record by name, ignoring ASCII case, so an object named "Umbrella" matches a
    // record named "umbrella". The loop does not stop at a match: with two records of one name the
    // later one is passed to the panel last. Without a match the panel stays as it is.
    for (const TrunkUserObject& record : app->GetTrunkUserObjects()) {
        if (engine::StringUtil::ToLowerAscii(record.name) == tapped) {
            panel->Show();
            panel->UpdateInfo(obj, record);
        }
    }
}

// Relay with a headset.

void AppUIManager::ActivateMRRelayMode(bool)
{
    auto* sync = NetworkSync::instance();
    if (!sync) {
        return;
    }
    // A press flips these toggles by itself, but at this point only the choice of a headset opens.
    // They are put back to match the real mode, and without notifying, so that this does not call
    // the handler again.
    for (auto* icon : { headsetIcon.Get(), headsetIconMainUI.Get() }) {
        if (icon) {
            icon->SetIsOnWithoutNotify(mode == RelayMR);
        }
    }
    SetActive(sync->mainUI, true);
    if (auto* choice = sync->headsetChoiceUI.Get()) {
        choice->DisplayHeadsets();
    }
}

void AppUIManager::ResetPositionForRelay()
{
    if (auto* sync = NetworkSync::instance()) {
        sync->ResetPositionning();
    }
}

void AppUIManager::QuitRelayMode()
{
    if (auto* app = AppManager::instance()) {
        app->isMRLinkActive = false;
    }
    if (auto* usp = GetWorld().FindObjectOfType<UspUI>(true)) {
        usp->ClearUSPMarkers();
    }
    // Left directly: the relay hands the showroom back to the studio without a switch.
    mode = CarDisplay3D;
    // Reverses what entering the relay did to the two icons, again without notifying, so that
    // their handler does not take the change for a press.
    for (auto* icon : { headsetIcon.Get(), headsetIconMainUI.Get() }) {
        if (icon) {
            icon->interactable = true;
            icon->SetIsOnWithoutNotify(false);
        }
    }
    SetObjectActive(resetPosIcon, false);
    if (auto* sync = NetworkSync::instance()) {
        sync->ActivateRelayMode(false);
    }
    if (arIsDisabled) {
        // The AR was given up for the relay: the app's scenes start again.
        StartRoutine(ResetAppRoutine());
    }
}
