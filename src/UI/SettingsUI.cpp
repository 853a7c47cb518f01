/*
 * Runs the settings screen: loads the stored values into the switches, passes their changes to the
 * app manager, and fetches the country's cars one after another. A download run is a coroutine
 * that starts a car and then waits frame by frame on carIsLoading, while the service's completion
 * handlers carry that car from its optional configuration to the car and its textures, and finally
 * clear the flag. carFailed_ tells the routine whether to store the new version. forceUpdateCars
 * remembers that the catalogue is out of date until Close hands it over.
 */
#include "UI/SettingsUI.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "AppManagement/TranslationManager.h"
#include "AppManagement/Utils/Application.h"
#include "UI/ChooseCarUI.h"
#include "UI/DownloaderInfo.h"
#include "UI/LanguageUI.h"
#include "UI/LegalsUI.h"
#include "Vehicles/Content/WebServer.h"
#include "Vehicles/Music/MusicList.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Switch.h"
#include "engine/ui/Text.h"

namespace {

// Sets a switch to a stored value without raising its handler: opening the
// screen must not restart the app or store anything.
void SetSilently(const engine::Ref<engine::ui::Switch>& control, bool on)
{
    if (auto* s = control.Get()) {
        s->SetIsOnWithoutNotify(on);
    }
}

// Shows one of the screens the settings lead to, in its later form, in place of the settings.
template<typename Screen>
void OpenInPlace(Screen* screen, const char* what, engine::SceneObject& settings)
{
    if (!screen) {
        engine::Log::Warning(std::string("[SettingsUI] No ") + what + " to open");
        return;
    }
    screen->Show(false);
    settings.SetActive(false);
}

void SetShown(engine::SceneObject* object, bool shown)
{
    if (object) {
        object->SetActive(shown);
    }
}

}

void SettingsUI::Start()
{
    if (auto* legals = legalNoticies.Get()) {
        legals->Owner().SetActive(false);
    }
    // Without an app manager the switches keep the state the scene gave them.
    if (auto* app = AppManager::instance()) {
        SetSilently(depthValueUI, app->IsDepthActivated());
        SetSilently(musicValueUI, app->IsMusicActivated());
        SetSilently(stagingConfigsToggleSwitch, app->UseStageConfigs());
    }
    HideDownloadInfo();
}

void SettingsUI::OnEnable()
{
    // Start runs once, this at each opening: the end message of an earlier run must not greet the
    // user again.
    HideDownloadInfo();
    auto* app = AppManager::instance();
    SetShown(stagingConfigsToggleObject.Get(), app && app->isDevBuild);
    if (auto* analytics = Analytics::instance()) {
        analytics->AddSettingsEvent();
    }
}

void SettingsUI::OnDisable()
{
    // The run's routine stops with the screen; its pending handler goes with it.
    downloadConnection_.Disconnect();
    // The stopped routine can no longer bring these back itself, so they return to their values
    // outside a run here.
    carIsLoading = false;
    nbCars = 0;
    nbCarsToDowload = 0;
}

void SettingsUI::Update()
{
    // The device's back key arrives as the keyboard's escape key.
    if (Utils::Application::platform != Utils::RuntimePlatform::Android || !GetWorld().GetInput().GetKeyDown(engine::Key::Escape)) {
        return;
    }
    auto* legals = legalNoticies.Get();
    // Back takes one step at a time: an open legal notice is closed first, the settings on the
    // next press.
    if (legals && legals->Owner().ActiveSelf()) {
        legals->Owner().SetActive(false);
    } else {
        Close();
    }
}

void SettingsUI::HideDownloadInfo()
{
    if (auto* info = downloaderInfo.Get()) {
        info->Owner().SetActive(false);
    }
    if (auto* text = downloadInfoUI.Get()) {
        text->Owner().SetActive(false);
    }
}

void SettingsUI::DepthChanged(bool value)
{
    if (auto* app = AppManager::instance()) {
        // Stored before the restart below, so that the app comes up again with the new value.
        app->SetDepthActivated(value);
    }
    if (auto* showroom = AppUIManager::instance()) {
        showroom->ResetApp();
    } else {
        engine::Log::Warning("[SettingsUI] No showroom to restart: the depth setting applies at the next start");
    }
}

void SettingsUI::DepthChanged(int index) { DepthChanged(index == 1); }

void SettingsUI::MusicChanged(bool value)
{
    if (auto* app = AppManager::instance()) {
        app->SetMusicActivated(value);
    }
    // Switching music back on plays nothing until the next car arrives.
    if (!value) {
        if (auto* music = GetWorld().FindObjectOfType<MusicList>()) {
            music->Stop();
        }
    }
}

void SettingsUI::UseStagingChanged(bool value)
{
    forceUpdateCars = true;
    if (auto* app = AppManager::instance()) {
        app->SetUseStageConfigs(value);
    }
}

void SettingsUI::Close()
{
    if (auto* showroom = AppUIManager::instance()) {
        showroom->PlayUIDefaultClick();
    }
    if (auto* catalogue = chooseCarUI.Get()) {
        // The flag is handed over and then cleared, so a later visit that changes nothing asks for
        // no rebuild.
        catalogue->Show(forceUpdateCars);
    }
    forceUpdateCars = false;
    Owner().SetActive(false);
}

void SettingsUI::OpenLegals() { OpenInPlace(legalNoticies.Get(), "legal notice", Owner()); }

void SettingsUI::OpenLanguages() { OpenInPlace(languagesUI.Get(), "language screen", Owner()); }

void SettingsUI::DownloadAllCars()
{
    if (runRoutine_.IsRunning()) {
        return;
    }
    if (!AppManager::instance() || !WebServer::instance()) {
        engine::Log::Error("[SettingsUI] No catalogue or download service: nothing to download");
        return;
    }
    // Raised as the run starts, not as it ends: closing the screen midway must still rebuild the
    // catalogue for the cars already fetched.
    forceUpdateCars = true;
    runRoutine_ = StartRoutine(DownloadAllRoutine());
}

engine::Routine SettingsUI::DownloadAllRoutine()
{
    if (auto* text = downloadInfoUI.Get()) {
        text->Owner().SetActive(true);
    }
    if (auto* info = downloaderInfo.Get()) {
        info->SetValue(0.0f);
    }
    auto* app = AppManager::instance();
    // The routine holds its own list, because the loop below stays in the middle of it over many
    // frames.
    const auto cars = app ? app->GetCarsFromCurrentCountry() : std::vector<CarBundleDescription> {};
    nbCars = 1;
    nbCarsToDowload = static_cast<int>(cars.size());
    for (const auto& car : cars) {
        auto* web = WebServer::instance();
        if (!web) {
            engine::Log::Error("[SettingsUI] The download service is gone: the run stops");
            co_return;
        }
        carFailed_ = false;
        // Set before the request: a car already on the device is reported
        // from inside the request, and that report must end this car.
        carIsLoading = true;
        // A configurable car starts one part earlier, with its configuration, whose handler then
        // asks for the car. In both branches the handler is subscribed before the request, or an
        // answer given from inside the request would be missed and the wait below would not end.
        if (car.configurable) {
            downloadConnection_ = web->carConfigurationReceived.Add(this, [this](std::string id, bool error) { CarConfigurationReceived(id, error); });
            web->DownloadCarConfiguration(car.carId);
        } else {
            downloadConnection_ = web->carReceived.Add(this, [this](std::string id, bool error) { CarReceived(id, error); });
            web->DownloadCar(car.carId, false, downloaderInfo, false);
        }
        // A car answered from inside its request has already cleared the flag, so no frame is
        // spent on it.
        while (carIsLoading) {
            co_await engine::NextFrame {};
        }
        // A car that did not arrive whole keeps its old stored version, so
        // that its card still offers the update.
        if (!carFailed_) {
            if (auto* manager = AppManager::instance()) {
                manager->SetCarVersionStored(car.carId, car.version);
            }
        }
    }
}

void SettingsUI::Failed(const std::string& what, const std::string& id)
{
    engine::Log::Error("[SettingsUI] Error downloading " + what + id);
    // Must be set by the time the routine leaves its wait, since it then decides whether the car's
    // version is stored.
    carFailed_ = true;
    EndDownload();
}

WebServer* SettingsUI::NextPart(const std::string& id, bool error, const char* arrived, const char* next)
{
    // Dropped before the next part subscribes, so that the finished part cannot call again and the
    // field is free for the new connection.
    downloadConnection_.Disconnect();
    if (error) {
        Failed(arrived, id);
        return nullptr;
    }
    auto* web = WebServer::instance();
    // A service gone between two parts counts as a failure of the next part; the car still ends,
    // and the routine's wait with it.
    if (!web) {
        Failed(next, id);
    }
    return web;
}

void SettingsUI::CarConfigurationReceived(const std::string& id, bool error)
{
    if (auto* web = NextPart(id, error, "car configuration ", "car ")) {
        // Subscribed ahead of the request, as in the routine, because the answer may come from
        // inside the call.
        downloadConnection_ = web->carReceived.Add(this, [this](std::string carId, bool e) { CarReceived(carId, e); });
        web->DownloadCar(id, true, downloaderInfo, false);
    }
}

void SettingsUI::CarReceived(const std::string& id, bool error)
{
    if (auto* web = NextPart(id, error, "car ", "car textures ")) {
        downloadConnection_ = web->carTexturesReceived.Add(this, [this](std::string carId, bool e) { CarTexturesReceived(carId, e); });
        web->DownloadCarTextures(id, downloaderInfo);
    }
}

void SettingsUI::CarTexturesReceived(const std::string& id, bool error)
{
    // The last part of a car: nothing is left to request, so this handler does without NextPart
    // and ends the car on success and failure alike.
    downloadConnection_.Disconnect();
    if (error) {
        Failed("car textures ", id);
        return;
    }
    EndDownload();
}

void SettingsUI::EndDownload()
{
    auto* text = downloadInfoUI.Get();
    if (text) {
        // With five cars, the first to end shows 1/5 and moves the counter to 2. The fifth writes
        // 5/5, finds no car left and replaces it with the end message. Failed cars are counted
        // too, since Failed also ends here.
        text->SetText(std::to_string(nbCars) + "/" + std::to_string(nbCarsToDowload));
    }
    // This releases the routine's wait; the next car raises the flag again.
    carIsLoading = false;
    if (nbCars < nbCarsToDowload) {
        ++nbCars;
        return;
    }
    if (text) {
        text->SetText(TranslationManager::Translate("[ALL_CARS_DOWNLOADED]"));
    }
    nbCars = 0;
    nbCarsToDowload = 0;
}
