/*
 * Runs one car card from its description to the opened car. AddDescription stores the description
 * and asks for a redraw, which for a configurable car first requests its configuration; UpdateUI
 * then derives currentState from the files on disk and the stored version, and Click acts on that
 * state. Downloads and openings hold a counter shared by the cards of a world, so that one action
 * runs at a time, and each path that ends an action has to give its count back. Reports from the
 * download service arrive through signals and are matched by car id.
 */
#include "UI/CarIconUI.h"
#include "Network/NetworkSync.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "AppManagement/CarId.h"
#include "AppManagement/TranslationManager.h"
#include "UI/ChooseVersionUI.h"
#include "UI/DownloaderInfo.h"
#include "Vehicles/BundleLoadMark.h"
#include "Vehicles/Content/SpriteManager.h"
#include "Vehicles/Content/WebServer.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/core/ScreenSize.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>
#include <utility>

namespace {

engine::ui::Color WithAlpha(engine::ui::Color c, float alpha)
{
    c.w = alpha;
    return c;
}

}

// The counter is a service of the current world, so the cards in it see the same number. It
// returns a reference because callers raise and lower it in place.
int& CarIconUI::isActionInProgress()
{
    auto* world = engine::World::Current();
    if (!world) {
        // Only reached outside any world; nothing is shared there.
        static int outsideWorld = 0;
        return outsideWorld;
    }
    return world->Service<ActionCounter>().count;
}

void CarIconUI::Start()
{
    rectTransform = GetComponent<engine::ui::RectTransform>();
    if (auto* translations = TranslationManager::instance()) {
        translations->AddRuntimeObjectToTranslate(this);
        registeredForTranslation_ = true;
    }
    Translate();
    // Update computes each frame's fade from this stored colour, not from the faded one, so the
    // fade does not build up from frame to frame.
    if (auto* bg = bgImgUI.Get()) {
        initialBGColor = bg->color;
    }
}

void CarIconUI::OnDestroy()
{
    if (registeredForTranslation_) {
        if (auto* translations = TranslationManager::instance()) {
            translations->RemoveRuntimeObjectToTranslate(this);
        }
    }
    configConnection_.Disconnect();
    carConnection_.Disconnect();
}

void CarIconUI::Update()
{
    if (auto* button = mainButton.Get()) {
        // Any running action blocks the other cards, but a card that is itself downloading stays
        // tappable; DownloadCar and UpdateCar return early on isDownloading, so such a tap starts
        // no second request.
        button->interactable = isActionInProgress() == 0 || isDownloading;
    }
    // The card shrinks and fades with its distance from the screen's centre.
    const float w = engine::ScreenSize::Of(GetWorld()).size.x;
    if (w <= 0.0f) {
        return;
    }
    // On a screen 1000 wide the centre is 500. A card at x = 700 has d = 200, which gives an alpha
    // of 1 - 0.3 = 0.7 and a scale of 1 - 0.1 = 0.9; at x = 500 both are 1.
    const float centre = static_cast<float>(static_cast<int>(w) / 2);
    const float x = rectTransform ? rectTransform->GetTransform().Position().x : GetTransform().Position().x;
    const float d = std::fabs(x - centre);
    if (auto* bg = bgImgUI.Get()) {
        bg->color = WithAlpha(initialBGColor, 1.0f - 1.5f * d / w);
    }
    if (auto* body = panel.Get()) {
        const float s = 1.0f - 0.5f * d / w;
        body->GetTransform().SetLocalScale({ s, s, s });
    }
}

void CarIconUI::AddDescription(const CarBundleDescription& bundleDescription)
{
    carDescriptionOnline = bundleDescription;
    // Listeners get the new description before the card redraws itself.
    onCarIconChanged(carDescriptionOnline);
    AskUpdateUI();
}

void CarIconUI::AskUpdateUI()
{
    // A configurable car goes through the configuration check, which calls UpdateUI itself, once
    // when the wait begins and once when the answer arrives. Other cars have nothing to wait for
    // and redraw at once.
    if (configurable) {
        CheckCarConfigFile();
    } else {
        UpdateUI();
    }
}

bool CarIconUI::BundleExists() const
{
    auto* app = AppManager::instance();
    // The id becomes part of a file path, so one that fails validation counts as having no bundle.
    if (!app || !CarId::IsValid(carDescriptionOnline.carId)) {
        return false;
    }
    auto path = engine::Paths::Join(app->BundlesFolder(), { "cars", carDescriptionOnline.carId });
    return path && BundleLoadMark::Usable(*path);
}

bool CarIconUI::ConfigExists() const
{
    auto* app = AppManager::instance();
    if (!app || !CarId::IsValid(carDescriptionOnline.carId)) {
        return false;
    }
    auto path = app->GetConfigFilePath(carDescriptionOnline.carId);
    std::error_code ec;
    // The error code overload makes a file system error read as a missing configuration instead of
    // throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

void CarIconUI::SetShown(const engine::Ref<engine::SceneObject>& object, bool shown)
{
    if (auto* o = object.Get()) {
        o->SetActive(shown);
    }
}

void CarIconUI::ShowProgress(bool shown)
{
    if (auto* info = downloadInfo.Get()) {
        info->Owner().SetActive(shown);
        if (shown) {
            info->SetValue(0.0f);
        }
    }
}

// Redraws the card from the description, the flags and the files on disk, and chooses
// currentState, which Click follows. It may be called at any time, but it also ends a running
// opening animation.
void CarIconUI::UpdateUI()
{
    auto* app = AppManager::instance();
    const auto& description = carDescriptionOnline;
    // A stored version of 2 against a described version of 3 sets this; equal versions, or no app
    // manager, leave it false.
    carNeedsUpdate = app && app->CarVersionStored(description.carId) < description.version;

    const bool isConcept = IsConcept();
    if (auto* label = carNameUI.Get()) {
        label->SetText(app ? app->GetCarName(description.carId) : description.name);
        label->color = isConcept ? bgTxtConceptColor : bgTxtNormalColor;
    }
    if (auto* label = carDefintionUI.Get()) {
        if (!description.punchLineTag.empty()) {
            label->SetText(TranslationManager::Translate(description.punchLineTag));
        }
        label->color = isConcept ? bgTxtConceptColor : bgTxtNormalColor;
    }
    // Incoming reports are compared with this copy of the id, so it has to be set before a request
    // goes out. The sprite registrations below use it too.
    carId = description.carId;
    carName = description.name;
    carDefinition = description.definition;
    if (auto* area = downloadAreaImgUI.Get()) {
        area->color = isConcept ? downloadAreaColorConcept : downloadAreaColorNormal;
    }

    if (auto* sprites = SpriteManager::instance()) {
        if (carImgUI) {
            sprites->RegisterSprite(carId, carImgUI, true, nullptr);
        }
        if (auto* info = downloadInfo.Get(); info && info->mask) {
            sprites->RegisterSprite(carId, info->mask, true, nullptr);
        }
    }
    if (auto* button = mainButton.Get()) {
        // Holds until the next Update, which sets it again from the shared counter.
        button->interactable = true;
    }

    if (auto* label = labelText.Get()) {
        label->Owner().SetActive(IsRecentRelease());
    }

    bool atRest = false;
    // While the configuration is awaited currentState keeps its earlier value; Click tests the
    // waiting flag first, so that value is not acted on.
    if (waitingCarConfiguration) {
        ShowProgress(true);
        SetShown(downloadingUI, false);
        SetShown(downloadUI, false);
        SetShown(updateUI, false);
        SetShown(waitingConfigurationUI, true);
        SetShown(displayUI, isDisplaying);
    } else {
        const bool bundle = BundleExists();
        const bool mayDownload = configurable || canDownloadNotConfigurableCar;
        // A download is due when the bundle is missing and this card may fetch it, or when a
        // configurable car has its bundle but no configuration file. A missing bundle that may not
        // be fetched falls through to DISPLAY, and a tap then leads to the version chooser.
        const bool downloadNeeded = (!bundle && mayDownload) || (bundle && configurable && !ConfigExists());
        if (downloadNeeded) {
            currentState = DOWNLOAD;
            ShowProgress(true);
            SetShown(updateUI, false);
            SetShown(displayUI, false);
            SetShown(downloadingUI, isDownloading);
            SetShown(downloadUI, !isDownloading);
        } else {
            const bool u = carNeedsUpdate && mayDownload;
            currentState = u ? UPDATE : DISPLAY;
            ShowProgress(u);
            // An update that runs says so, as a first download does.
            SetShown(downloadingUI, u && isDownloading);
            SetShown(downloadUI, false);
            SetShown(updateUI, u && !isDownloading);
            SetShown(displayUI, isDisplaying);
            atRest = !u && !isDisplaying;
        }
        SetShown(waitingConfigurationUI, false);
    }
    // At most one of these two labels shows, and only on an idle card with nothing to fetch. They
    // match Click, where a card with canDownloadNotConfigurableCar set does not open its car.
    SetShown(openUI, atRest && !canDownloadNotConfigurableCar);
    SetShown(downloadedUI, atRest && canDownloadNotConfigurableCar);

    const engine::ui::Color background = isConcept ? bgImgConceptColor : bgImgNormalColor;
    currentBackgroundColor_ = currentState == DISPLAY ? WithAlpha(background, 1.0f) : background;
    StopDisplayAnim();
}

bool CarIconUI::IsRecentRelease() const
{
    const auto now = std::chrono::floor<std::chrono::milliseconds>(GetWorld().GetClock().Now());
    const auto age = now - carDescriptionOnline.carRelease;
    // With newTagDays at 30, a car released 29 days ago is recent, one released exactly 30 days
    // ago is not, and a release date in the future is not either.
    return age >= std::chrono::milliseconds::zero() && age < std::chrono::duration<float, std::ratio<86400>>(newTagDays);
}

void CarIconUI::CheckCarConfigFile()
{
    // Stops the previous check first, so repeated taps or redraws do not leave several routines
    // waiting.
    StopRoutine(configRoutine_);
    configRoutine_ = StartRoutine(CheckCarConfigFileRoutine());
}

engine::Routine CarIconUI::CheckCarConfigFileRoutine()
{
    waitingCarConfiguration = true;
    // Besides showing the waiting state, this copies the description's id into carId, which the
    // answer is matched against.
    UpdateUI();
    auto* web = WebServer::instance();
    if (!web) {
        engine::Log::Warning("[CarIconUI] No download service to check the configuration of " + CarId::Printable(carDescriptionOnline.carId));
        co_return;
    }
    // One listener at a time: a second check replaces the first one's.
    configConnection_.Disconnect();
    // Connected before the request is made, so an answer raised during the call is not missed.
    configConnection_ = web->carConfigurationReceived.Add(this, [this](const std::string& id, bool error) { OnCarConfigurationReceived(id, error); });
    web->DownloadCarConfiguration(carDescriptionOnline.carId);
    engine::Until configurationArrived { [this] { return !waitingCarConfiguration; } };
    co_await configurationArrived;
}

void CarIconUI::OnCarConfigurationReceived(const std::string& receivedCarId, bool error)
{
    // The signal also reports other cars, which are ignored. After an error the card keeps waiting
    // and stays connected; a tap then starts the check again through Click.
    if (receivedCarId != carId || error) {
        return;
    }
    waitingCarConfiguration = false;
    configConnection_.Disconnect();
    UpdateUI();
}

void CarIconUI::Click()
{
    if (waitingCarConfiguration) {
        CheckCarConfigFile();
        return;
    }
    switch (currentState) {
    // An outdated car is updated by the tap instead of opened.
    case UPDATE:
        UpdateCar();
        break;
    case DOWNLOAD:
        DownloadCar();
        break;
    case DISPLAY:
        // Such a card only fetches cars; opening them is another screen's job.
        if (!canDownloadNotConfigurableCar) {
            ShowCar();
        }
        break;
    }
}

void CarIconUI::DownloadCar()
{
    if (auto* showroom = AppUIManager::instance()) {
        showroom->PlayUIDefaultClick();
    }
    if (isDownloading) {
        return;
    }
    auto* web = WebServer::instance();
    if (!web) {
        engine::Log::Error("[CarIconUI] No download service for " + CarId::Printable(carId));
        return;
    }
    isDownloading = true;
    // Taken here and given back in CarDownloaded, whether the download succeeded or failed.
    ++isActionInProgress();
    ShowProgress(true);
    // Taken before the request: a bundle already on disk is reported at once.
    downloadStartTime = GetWorld().GetTime().realtimeSinceStartup();
    if (auto* analytics = Analytics::instance()) {
        analytics->AddDownloadEvent(carId);
    }
    carConnection_.Disconnect();
    carConnection_ = web->carReceived.Add(this, [this](const std::string& id, bool error) { CarDownloaded(id, error); });
    // The report may come during DownloadCar and run CarDownloaded, and what follows from it could
    // destroy this card. The reference tells whether members may still be used afterwards.
    engine::Ref<CarIconUI> self(this);
    web->DownloadCar(carId, configurable, downloadInfo, false);
    if (self) {
        AskUpdateUI();
    }
}

void CarIconUI::UpdateCar()
{
    if (isDownloading) {
        return;
    }
    auto* web = WebServer::instance();
    if (!web) {
        engine::Log::Error("[CarIconUI] No download service for " + CarId::Printable(carId));
        return;
    }
    ++isActionInProgress();
    isDownloading = true;
    // Remembered so that CarDownloaded can tell a failed update from a failed first download.
    isUpdating_ = true;
    carConnection_.Disconnect();
    carConnection_ = web->carReceived.Add(this, [this](const std::string& id, bool error) { CarDownloaded(id, error); });
    engine::Ref<CarIconUI> self(this);
    web->DownloadCar(carId, configurable, downloadInfo, carNeedsUpdate);
    if (self) {
        AskUpdateUI();
    }
}

void CarIconUI::CarDownloaded(const std::string& receivedCarId, bool error)
{
    if (receivedCarId != carId) {
        return;
    }
    isDownloading = false;
    const bool wasUpdate = std::exchange(isUpdating_, false);
    // A rebuilt list has already released every action.
    if (isActionInProgress() > 0) {
        // Given back before ShowCar is reached below, because ShowCar refuses to start while any
        // action is counted.
        --isActionInProgress();
    }
    carConnection_.Disconnect();
    // Runs before the error test, so a failed card also leaves its downloading state and offers
    // the action again.
    AskUpdateUI();
    if (error) {
        engine::Log::Info("[CarIconUI] Download failed for " + CarId::Printable(carId));
        // An update must come before the car opens, so its failure says so.
        if (auto* showroom = AppUIManager::instance()) {
            showroom->Notify(wasUpdate ? "[UPDATE_FAILED]" : "[DOWNLOAD_FAILED]");
        }
        return;
    }
    if (auto* analytics = Analytics::instance()) {
        analytics->AddDownloadedEvent(carId, GetWorld().GetTime().realtimeSinceStartup() - downloadStartTime);
    }
    if (auto* app = AppManager::instance()) {
        // Stored only after success, so a failed update is still offered. The redraw below is
        // needed because the earlier one may have compared against the old version.
        app->SetCarVersionStored(carId, carDescriptionOnline.version);
    }
    UpdateUI();
    ShowProgress(false);
    if (configurable) {
        ShowCar();
    }
}

void CarIconUI::ShowCar()
{
    if (isActionInProgress() > 0) {
        return;
    }
    // Held through the delay and the load, until LoadCar's release or EndOpening gives it back.
    ++isActionInProgress();
    isDisplaying = true;
    AskUpdateUI();
    // Comes after the redraw request because UpdateUI stops a running animation.
    LaunchDisplay();
    Invoke("LoadCar", 0.2f, [this] { LoadCar(); });
}

void CarIconUI::LaunchDisplay()
{
    if (auto* anim = animator.Get()) {
        anim->SetTrigger("Start");
    }
    isDisplayAnimtionRunning = true;
}

void CarIconUI::StopDisplayAnim()
{
    // UpdateUI calls this on every redraw; the flag keeps the Stop trigger from being sent when no
    // Start came before it.
    if (!isDisplayAnimtionRunning) {
        return;
    }
    if (auto* anim = animator.Get()) {
        anim->SetTrigger("Stop");
    }
    isDisplayAnimtionRunning = false;
}

void CarIconUI::LoadCar()
{
    // For the paths on which no load begins: nothing will report back to the card, so the action
    // has to end here.
    auto release = [this] {
        isDisplaying = false;
        if (isActionInProgress() > 0) {
            --isActionInProgress();
        }
        AskUpdateUI();
    };
    auto* showroom = AppUIManager::instance();
    if (!configurable) {
        // Cars without offer open through the version chooser, which lists
        // the catalogue entries of the same name and loads the one chosen.
        auto* chooser = showroom ? showroom->chooseVersionUI.Get() : nullptr;
        if (chooser) {
            chooser->Show(carId, carName);
        } else {
            engine::Log::Error("[CarIconUI] No version chooser to open " + CarId::Printable(carId));
        }
        release();
        return;
    }
    if (!showroom) {
        engine::Log::Error("[CarIconUI] No showroom controller to open " + CarId::Printable(carId));
        release();
        return;
    }
    // The action stays counted after this call; CarLoaded or LoadFailed ends it.
    showroom->LoadCar(this);
    if (auto* sync = NetworkSync::instance(); sync && configurable) {
        sync->SetCurrentCarId(carId);
    }
}

void CarIconUI::CarLoaded() { EndOpening(true); }

void CarIconUI::LoadFailed() { EndOpening(false); }

void CarIconUI::EndOpening(bool loaded)
{
    StopDisplayAnim();
    // Cleared before the redraw, so UpdateUI hides the loading label and can show the card at
    // rest.
    isDisplaying = false;
    UpdateUI();
    if (loaded) {
        // Listeners run before this opening's count is given back, so a ShowCar called from one of
        // them would normally be refused.
        carHasBeenLoaded();
    }
    // The counter never goes below 0: UpdateCarList may have reset it meanwhile.
    if (isActionInProgress() > 0) {
        --isActionInProgress();
    }
}

void CarIconUI::Translate()
{
    // The manager may be absent: only the Arabic step needs it, and the texts are still set
    // through the static call.
    auto* translations = TranslationManager::instance();
    for (auto* label : { downloadText.Get(), downloadingText.Get(), updateText.Get(), waitingConfigurationText.Get(), openText.Get(),
             downloadedText.Get() }) {
        if (label && translations) {
            translations->UpdateTextUIForArabic(*label);
        }
    }
    if (auto* label = downloadText.Get()) {
        label->SetText(TranslationManager::Translate("[BUTTON_DOWNLOAD]"));
    }
    if (auto* label = downloadingText.Get()) {
        label->SetText(TranslationManager::Translate("[BUTTON_DOWNLOADING]"));
    }
    if (auto* label = updateText.Get()) {
        label->SetText(TranslationManager::Translate("[BUTTON_UPDATE]"));
    }
    if (auto* label = displayText.Get()) {
        label->SetText(TranslationManager::Translate("[BUTTON_LOADING]"));
    }
    if (auto* label = waitingConfigurationText.Get()) {
        label->SetText(TranslationManager::Translate("[BUTTON_WAITINGCONF]"));
    }
    if (auto* label = openText.Get()) {
        label->SetText(TranslationManager::Translate("[BUTTON_OPEN]"));
    }
    if (auto* label = downloadedText.Get()) {
        label->SetText(TranslationManager::Translate("[BUTTON_DOWNLOADED]"));
    }
    // As in UpdateUI, an empty tag leaves the text already shown.
    if (auto* label = carDefintionUI.Get(); label && !carDescriptionOnline.punchLineTag.empty()) {
        label->SetText(TranslationManager::Translate(carDescriptionOnline.punchLineTag));
    }
    if (auto* label = labelText.Get()) {
        label->SetText(TranslationManager::Translate("[NEW]"));
    }
}
