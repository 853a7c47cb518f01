/*
 * Fills the list of versions, lets the user step through it and opens or configures the chosen
 * car. Both Shows start on the last version and end in Open, which reveals the panel, draws it and
 * schedules the first UpdateVersion. versionID is the shared index: it points into versions and,
 * for a car without offer, into oldCarsDescriptions as well. The arrows go through UpdateVersion,
 * which also changes a loaded configurable car and tells the paired device, while a choice from
 * outside only redraws. Update decides every frame whether the validate button takes presses.
 */
#include "UI/ChooseVersionUI.h"
#include "Network/NetworkSync.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "AppManagement/Utils/Application.h"
#include "UI/CarIconUI.h"
#include "UI/ChooseCarUI.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfigurator.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/Content/SpriteManager.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <utility>

void ChooseVersionUI::Awake()
{
    if (!configuratorManager) {
        configuratorManager = GetWorld().FindObjectOfType<CarConfiguratorManager>(true);
    }
    // The panel starts closed, transparent and not catching touches, whatever state the scene gave
    // it.
    Hide();
}

void ChooseVersionUI::Update()
{
    if (auto* button = validateButton.Get()) {
        // Worked out again each frame because the card's state can change while the chooser is
        // open, for instance when a download ends.
        button->interactable = configurable || CanOpen() || UpdateComesFirst();
    }
    // The device's back key arrives as the keyboard's escape key.
    if (Utils::Application::platform != Utils::RuntimePlatform::Android || !mainUI || !mainUI->ActiveInHierarchy()) {
        return;
    }
    // Back returns to the catalogue, which both Shows hid; a successful Validate closes the
    // chooser without bringing it back.
    if (GetWorld().GetInput().GetKeyDown(engine::Key::Escape)) {
        if (auto* catalogue = chooseCarUI.Get()) {
            catalogue->Show(false);
        }
        Hide();
    }
}

void ChooseVersionUI::Show(const std::string& newCarId, const std::string& carName)
{
    versionID = 0;
    if (auto* catalogue = chooseCarUI.Get()) {
        catalogue->Hide();
    }
    carId = newCarId;

    configurable = false;
    versions.clear();
    oldCarsDescriptions.clear();
    if (auto* app = AppManager::instance()) {
        for (const auto& car : app->GetCarsFromCurrentCountry()) {
            // The stored multilingual name, compared whole: entries sharing it
            // are the versions of one car.
            if (car.name == carName) {
                // Both lists grow together, so index i names the same entry in each; Validate
                // relies on this to find the car id.
                versions.push_back(car.definition);
                oldCarsDescriptions.push_back(car);
            }
        }
    }
    // Three matching entries give 2, the last one. No match gives -1, which UpdateUI,
    // UpdateVersion and Validate each reject with their range checks.
    versionID = static_cast<int>(versions.size()) - 1;

    SetIconShown(true);
    if (auto* image = carImage.Get()) {
        image->Owner().SetActive(false);
    }
    if (auto* label = carNameUI.Get()) {
        auto* app = AppManager::instance();
        label->SetText(app ? app->GetCarName(carId) : carName);
    }
    Open();
}

void ChooseVersionUI::Show(const std::string& car)
{
    if (!configuratorManager) {
        configuratorManager = GetWorld().FindObjectOfType<CarConfiguratorManager>(true);
    }
    versionID = 0;
    if (auto* catalogue = chooseCarUI.Get()) {
        catalogue->Hide();
    }
    carId = car;
    oldCarsDescriptions.clear();
    auto* app = AppManager::instance();
    auto* manager = configuratorManager.Get();
    // The versions come from the app's current car, so that car has to be in place before this
    // call; the id passed in only serves the title, the picture and the log.
    versions = manager && app ? manager->GetAvailableVersions(app->currentCar.Get()) : std::vector<std::string> {};
    // A missing manager or app also ends here as an empty list, which is why app can be used below
    // without another check.
    if (versions.empty()) {
        engine::Log::Error("[ChooseVersionUI]No compatible version found for car " + car);
        if (auto* catalogue = chooseCarUI.Get()) {
            catalogue->Show(false);
        }
        Hide();
        return;
    }
    versionID = static_cast<int>(versions.size()) - 1;
    configurable = true;
    SetIconShown(false);
    if (auto* image = carImage.Get()) {
        image->Owner().SetActive(true);
    }
    if (auto* label = carNameUI.Get()) {
        label->SetText(app->GetCarName(carId));
    }
    Open();
}

void ChooseVersionUI::Open()
{
    if (auto* content = mainUI.Get()) {
        content->SetActive(true);
    }
    UpdateUI();
    // The labels are already drawn; only the change to the car waits. The delayed call reads
    // versionID when it runs, so an arrow pressed in the meantime is respected.
    Invoke("UpdateVersion", 0.5f, [this] { UpdateVersion(); });

    if (auto* group = canvasGroup.Get()) {
        group->alpha = 0.0f;
    }
    StartFadeIn();
}

void ChooseVersionUI::NextVersion()
{
    if (versions.empty()) {
        return;
    }
    ++versionID;
    // With three versions, a step from 2 reaches 3 and wraps to 0.
    if (versionID >= static_cast<int>(versions.size())) {
        versionID = 0;
    }
    UpdateVersion();
}

void ChooseVersionUI::PreviousVersion()
{
    if (versions.empty()) {
        return;
    }
    --versionID;
    // With three versions, a step back from 0 reaches -1 and wraps to 2.
    if (versionID < 0) {
        versionID = static_cast<int>(versions.size()) - 1;
    }
    UpdateVersion();
}

void ChooseVersionUI::UpdateVersion()
{
    UpdateUI();
    // A car without offer stops here: stepping only changes what is drawn, and nothing is loaded
    // until Validate.
    if (!configurable || versionID < 0 || versionID >= static_cast<int>(versions.size())) {
        return;
    }
    auto* manager = configuratorManager.Get();
    if (!manager) {
        engine::Log::Error("[ChooseVersionUI] No configurator manager to apply " + versions[versionID]);
        return;
    }
    manager->UpdateVersion(versions[versionID]);
    // The model's default paints are keyed by version id, as every version lookup is.
    auto* app = AppManager::instance();
    auto* car = app ? app->currentCar.Get() : nullptr;
    auto* configurator = car ? car->configurator.Get() : nullptr;
    const auto* paints = configurator ? configurator->defaultColors.Find(CarConfiguratorManager::CleanStrToLower(versions[versionID])) : nullptr;
    if (paints) {
        car->SetColor(paints->primaryColor, paints->secondaryColor);
        // The manager keeps its own record of the current paints, so it is brought in line with
        // what the car was just given.
        manager->currentDicoColor = paints->primaryColor;
        manager->currentSecondaryDicoColor = paints->secondaryColor;
    }
    // The paired device shows the same version and paint.
    if (auto* sync = NetworkSync::instance()) {
        // Sent last, once version and paints are both set, so that the update does not go out with
        // the paints of the previous version.
        sync->UpdateCarConfiguration();
    }
}

std::string ChooseVersionUI::VersionPictureId(const std::string& carId, const std::string& versionName)
{
    // Id 12 and a name that cleans to gt give 12_gt.
    return carId + "_" + CarConfiguratorManager::CleanStrToLower(versionName);
}

std::string ChooseVersionUI::FormatVersionName(const std::string& versionName)
{
    return "<font=VordiBlock-Bold SDF><mark=#B3CC23>" + versionName + "</mark></font>";
}

void ChooseVersionUI::UpdateUI()
{
    // Arrows that would lead back to the same version only mislead.
    const bool several = versions.size() > 1;
    for (auto* arrow : { previousButton.Get(), nextButton.Get() }) {
        if (arrow) {
            arrow->SetActive(several);
        }
    }
    // The arrows are settled before this check, so an empty list still hides them.
    if (versions.empty() || versionID < 0 || versionID >= static_cast<int>(versions.size())) {
        return;
    }
    if (auto* label = versionNameUI.Get()) {
        label->SetText(FormatVersionName(versions[versionID]));
    }
    if (configurable) {
        auto* sprites = SpriteManager::instance();
        auto* image = carImage.Get();
        if (sprites && image) {
            sprites->RegisterSprite(VersionPictureId(carId, versions[versionID]), image, true, {});
        }
    } else if (versionID < static_cast<int>(oldCarsDescriptions.size())) {
        if (auto* icon = carIcon.Get()) {
            // CanOpen and UpdateComesFirst read this same card, so the validate button depends on
            // the entry handed over here.
            icon->AddDescription(oldCarsDescriptions[versionID]);
        }
    }
}

bool ChooseVersionUI::CanOpen() const
{
    auto* icon = carIcon.Get();
    return icon && icon->currentState == CarIconUI::DISPLAY;
}

bool ChooseVersionUI::UpdateComesFirst() const
{
    auto* icon = carIcon.Get();
    // During the download of the update both this and CanOpen are false, so the validate button of
    // a car without offer stays dead until the card's state changes.
    return icon && icon->currentState == CarIconUI::UPDATE && !icon->isDownloading;
}

void ChooseVersionUI::Validate()
{
    // The stored car opens only once its announced update is in: the press
    // is refused, but the user is told why rather than met with a dead button.
    if (!configurable && UpdateComesFirst()) {
        if (auto* showroom = AppUIManager::instance()) {
            showroom->Notify("[UPDATE_BEFORE_OPENING]");
        }
        // Leaving without Hide keeps the card on screen, where the update is still in reach.
        return;
    }
    if (!configurable) {
        if (versionID >= 0 && versionID < static_cast<int>(oldCarsDescriptions.size())) {
            if (auto* showroom = AppUIManager::instance()) {
                showroom->LoadCar(oldCarsDescriptions[versionID].carId);
            }
            if (auto* sync = NetworkSync::instance()) {
                sync->SetCurrentCarId(oldCarsDescriptions[versionID].carId);
            }
        }
    } else if (auto* showroom = AppUIManager::instance()) {
        // The configurable car is already loaded and carries the chosen version, so it only has to
        // be shown.
        showroom->EnableVisualization();
    }
    Hide();
}

void ChooseVersionUI::SetVersionFromExterior(const std::string& version)
{
    // With no match versionID keeps its value. UpdateVersion is avoided on purpose of the
    // exchange: for a configurable car it would send the paired device's own choice back through
    // NetworkSync.
    if (versions.empty()) {
        return;
    }
    const std::string wanted = engine::StringUtil::ToLowerAscii(version);
    for (size_t i = 0; i < versions.size(); ++i) {
        // The last match wins when names repeat.
        if (engine::StringUtil::ToLowerAscii(versions[i]) == wanted) {
            versionID = static_cast<int>(i);
        }
    }
    UpdateUI();
}

void ChooseVersionUI::Hide()
{
    if (auto* content = mainUI.Get()) {
        content->SetActive(false);
    }
    // Transparent and not blocking touches is the state from which the next Open fades in.
    if (auto* group = canvasGroup.Get()) {
        group->alpha = 0.0f;
        group->blocksRaycasts = false;
    }
}

void ChooseVersionUI::SetIconShown(bool shown)
{
    if (auto* icon = carIcon.Get()) {
        icon->Owner().SetActive(shown);
    }
}

void ChooseVersionUI::StartFadeIn()
{
    // The running fade is stopped first, so that two routines never drive the same alpha.
    StopRoutine(fadeRoutine_);
    fadeRoutine_ = StartRoutine(FadeIn());
}

engine::Routine ChooseVersionUI::FadeIn()
{
    if (!canvasGroup) {
        co_return;
    }
    // A third of a second from transparent to opaque; touches count once it is opaque.
    auto fade = engine::ui::FadeAlpha(canvasGroup, 1.0f / 3.0f, 0.0f, 1.0f);
    co_await std::move(fade);
    // The group is fetched again because it may have gone during the wait.
    if (auto* group = canvasGroup.Get()) {
        group->blocksRaycasts = true;
    }
}
