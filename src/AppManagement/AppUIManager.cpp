#include "AppManagement/AppUIManager.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/TranslationManager.h"
#include "AppManagement/Utils/Application.h"
#include "Interaction/ARViewPositionningManager.h"
#include "Interaction/CameraCollider.h"
#include "Interaction/ViewPositionningManager.h"
#include "UI/ARDisplayWindow.h"
#include "UI/LanguageUI.h"
#include "UI/LegalsUI.h"
#include "UI/MenuBase.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/ColorsDictionnary.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/media/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Switch.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

#include <array>
#include <cmath>

namespace {

constexpr std::array<const char*, 5> ModeNames { "CarDisplay3D", "CarDisplayAR", "CarDriving", "RelayMR", "ScanObject" };

void SetActive(const engine::Ref<engine::SceneObject>& object, bool active)
{
    if (auto* o = object.Get()) {
        o->SetActive(active);
    }
}

template<typename T>
void SetObjectActive(const engine::Ref<T>& component, bool active)
{
    if (auto* c = component.Get()) {
        c->Owner().SetActive(active);
    }
}

template<typename T>
engine::SceneObject* ObjectOf(const engine::Ref<T>& component)
{
    auto* c = component.Get();
    return c ? &c->Owner() : nullptr;
}

std::string LowerAscii(std::string s)
{
    for (auto& c : s) {
        c = engine::StringUtil::LowerAscii(c);
    }
    return s;
}

}

const char* AppUIManager::ModeName(AppARMode mode)
{
    auto index = static_cast<size_t>(mode);
    return index < ModeNames.size() ? ModeNames[index] : "";
}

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
    if (willBeDestroyed) {
        return;
    }
    if (auto* camera = view3DCamera.Get()) {
        initView3DCameraPose.position = camera->GetTransform().Position();
        initView3DCameraPose.rotation = camera->GetTransform().Rotation();
    }
    SetActive(panelBGWithoutAR, true);
    SetActive(quitDriverViewPopup, false);
    SetObjectActive(resetPosIcon, false);
    SetActive(newUIInfo, false);
    SetObjectActive(desactivateUSPsButton, false);

    SetObjectActive(drivingCamera, false);
    SetActive(settingsUI, false);
    SetObjectActive(legalsUI, false);
    SetActive(arWarning, false);

    ShowLateralButtons(false);
    if (auto* menu = mainMenu.Get()) {
        menu->DisplayInstantaneous(false);
    }
    SetObjectActive(languagesUI, false);
    SetActive(popupTesselo, false);
    SetActive(popupQuillop, false);
    SetActive(doorsPopup, false);

    if (auto* app = AppManager::instance()) {
        headsetConnection = app->updatedHeadsetMRRelayID.Add(this, [this] { UpdateHeadsetIcon(); });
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
    StartRoutine(WaitDescriptionsRoutine());

    if (auto* label = versionUI.Get()) {
        label->text = "v" + Utils::Application::GetAppVersion() + (app->isDevBuild ? "(beta)" : "");
    }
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
}

engine::Routine AppUIManager::WaitDescriptionsRoutine()
{
    auto now = [this] { return GetWorld().GetTime().realtimeSinceStartup(); };
    auto* app = AppManager::instance();
    float start = now();

    SetActive(waitingCatalogUI, false);
    SetActive(waitingTranslationsUI, true);
    SetActive(waitingColorsUI, false);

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

    while (!(app = AppManager::instance()) || !app->CountriesSetted()) {
        co_await engine::EndOfFrame {};
    }
    if (auto* analytics = Analytics::instance()) {
        analytics->AddCatalogLoaded(now() - start);
    }
    SetActive(waitingCatalogUI, false);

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

void AppUIManager::LanguageValidated()
{
    ChangeMode(mode, true);
    UpdateHeadsetIcon();
    auto* app = AppManager::instance();

    auto* placed = GetWorld().FindObjectOfType<CarAnimated>();
    if (!placed) {
        if (app) {
            SetActive(app->root, true);
        }
        if (auto* window = carDisplay.Get()) {
            window->Hide();
        }
        return;
    }
    // A car the authors placed in the scene is shown as it is.
    placed->carId = LowerAscii(placed->Owner().Name());
    if (app) {
        placed->carName = app->GetCarName(placed->carId);
    }
    placed->GetTransform().SetLocalPosition(engine::Vec3 { 0.0f });
    placed->GetTransform().SetLocalRotation(glm::angleAxis(static_cast<float>(M_PI), engine::Vec3 { 0.0f, 1.0f, 0.0f }));
    currentCar = placed;
    if (app) {
        app->currentCar = placed;
    }
    if (auto* window = carDisplay.Get()) {
        window->Show();
    }
}

void AppUIManager::ChangeMode(AppARMode newMode, bool force)
{
    if (newMode == mode && !force) {
        return;
    }
    onAppModeChanged(newMode);
    SetActive(studioBackdropCanvas, newMode == CarDisplay3D);
    auto* app = AppManager::instance();
    auto* car = currentCar.Get();

    switch (newMode) {
    case CarDisplay3D:
    case CarDisplayAR:
        if (newMode == CarDisplay3D) {
            SetObjectActive(arCamera, false);
            if (auto* camera = view3DCamera.Get()) {
                camera->Owner().SetActive(true);
                camera->GetTransform().SetPositionAndRotation(initView3DCameraPose.position, initView3DCameraPose.rotation);
            }
            if (car) {
                car->Owner().SetActive(true);
            }
            if (auto* root = rootSceneObject.Get()) {
                root->GetTransform().SetPositionAndRotation(engine::Vec3 { 0.0f }, engine::Quat { 1.0f, 0.0f, 0.0f, 0.0f });
                root->GetTransform().SetLocalScale(engine::Vec3 { initScale3dMode });
            }
        }
        // Augmented reality needs a tracking session, which this platform has not:
        // the AR mode keeps the studio set-up without starting one.
        if (auto* collider = cameraCollider.Get()) {
            collider->forceHide = false;
        }
        if (car) {
            car->ActivateDriving(false);
            car->SetNight(false);
        }
        if (auto* window = carDisplay.Get()) {
            window->Show();
        }
        UpdateHeadsetIcon();
        SetObjectActive(drivingCamera, false);
        if (mode == CarDriving) {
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
        if (app) {
            auto* camera = newMode == CarDisplayAR ? ObjectOf(arCamera) : ObjectOf(view3DCamera);
            app->userCam = camera;
        }
        isDriverView = false;
        if (auto* sw = viewSwitch.Get()) {
            sw->SetIsOn(false, false);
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
        oldDisplayMode = mode;
        break;
    case RelayMR:
        if (app) {
            app->isMRLinkActive = true;
        }
        if (car) {
            GetWorld().Destroy(car->Owner());
            currentCar.Reset();
            if (app) {
                app->currentCar.Reset();
            }
        }
        SetObjectActive(resetPosIcon, true);
        SetRealScale();
        SetActive(studioBackdropCanvas, true);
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

    mode = newMode;
    engine::Log::Info(std::string("[AppUIManager] App Mode switched : ") + ModeName(mode));
}

void AppUIManager::ChangeMode(const std::string& modeId)
{
    auto parsed = ParseMode(modeId);
    if (!parsed) {
        engine::Log::Error("[AppUIManager] Can't find enum to display : " + modeId);
        return;
    }
    ChangeMode(*parsed, false);
}

void AppUIManager::SwitchMode()
{
    if (mode == CarDisplay3D) {
        ChangeMode(CarDisplayAR, false);
    } else if (mode == CarDisplayAR) {
        ChangeMode(CarDisplay3D, false);
    }
}

void AppUIManager::ResetApp() { StartRoutine(ResetAppRoutine()); }

engine::Routine AppUIManager::ResetAppRoutine()
{
    // No AR session to restart on this platform: the app's scenes start again.
    co_await engine::Seconds { 2.0f };
    GetWorld().Scenes().LoadSceneAsync(0);
}

void AppUIManager::RestoreDisplayMode() { ChangeMode(oldDisplayMode, true); }

void AppUIManager::SetRealScale()
{
    if (auto* root = rootSceneObject.Get()) {
        root->GetTransform().SetLocalScale(engine::Vec3 { 1.0f });
    }
}

void AppUIManager::SetRealScaleFromButton()
{
    if (auto* analytics = Analytics::instance()) {
        analytics->AddRealScaleEvent();
    }
    SetRealScale();
}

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
    // A keyboard's T: close the open main menu, or leave the car view.
    if (auto* menu = mainMenu.Get(); menu && menu->IsOpen()) {
        menu->Close();
        return;
    }
    if (auto* window = carDisplay.Get()) {
        window->Hide();
    }
}

void AppUIManager::OnDestroy()
{
    headsetConnection.Disconnect();
    Singleton::OnDestroy();
}
