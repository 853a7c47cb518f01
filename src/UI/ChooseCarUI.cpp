/*
 * Builds the catalogue's cards and fades the screen in once they stand. Show either fades in the
 * cards already there or clears them and goes through UpdateCarList, LoadThumbnails and, a second
 * later, UpdateCars, whose routine makes the cards and ends in StartFadeIn. Meanwhile Update polls
 * the action counter shared with the cards and mirrors the version chooser's download. A loaded
 * configurable car comes back through OnCarLoaded, which may open that chooser.
 */
#include "UI/ChooseCarUI.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/Utils/Application.h"
#include "AppManagement/Utils/StringHelper.h"
#include "AppManagement/AppUIManager.h"
#include "UI/CarIconUI.h"
#include "UI/ChooseVersionUI.h"
#include "UI/DownloaderInfo.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarConfiguratorManager.h"
#include "Vehicles/Content/SpriteManager.h"

#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/StringUtil.h"
#include "engine/core/World.h"
#include "engine/platform/AppQuit.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <string>
#include <vector>

void ChooseCarUI::Awake()
{
    if (auto* banner = updateAppUI.Get()) {
        banner->SetActive(false);
    }
}

void ChooseCarUI::Update()
{
    if (auto* button = settingsButton.Get()) {
        // Rewritten every frame from the shared counter, so a value set by Show or ActivateButtons
        // holds only until the next Update.
        button->interactable = CarIconUI::isActionInProgress() == 0;
    }
    // Stays ahead of the platform test below, which returns early everywhere but on Android.
    ShowHiddenDownload();
    // The device's back key arrives as the keyboard's escape key.
    if (Utils::Application::platform != Utils::RuntimePlatform::Android || !mainUI || !mainUI->ActiveInHierarchy()) {
        return;
    }
    if (GetWorld().GetInput().GetKeyDown(engine::Key::Escape)) {
        if (auto* quit = GetWorld().GetService<engine::AppQuit>()) {
            quit->Quit();
        }
    }
}

void ChooseCarUI::ShowHiddenDownload()
{
    auto* strip = downloadInfo.Get();
    if (!strip) {
        return;
    }
    // The version chooser's card is the one that downloads; closed under a running
    // download, it takes its progress out of sight while every card here waits for it.
    auto* showroom = AppUIManager::instance();
    auto* chooser = showroom ? showroom->chooseVersionUI.Get() : nullptr;
    // Each missing link passes null on, so a scene without a chooser, card or bar ends with the
    // strip hidden.
    auto* card = chooser ? chooser->carIcon.Get() : nullptr;
    auto* source = card ? card->downloadInfo.Get() : nullptr;
    // Testing `source` first also guards `card`, since a null card gives a null source.
    const bool shown = source && card->isDownloading && !card->Owner().ActiveInHierarchy() && mainUI && mainUI->ActiveInHierarchy();
    if (strip->Owner().ActiveSelf() != shown) {
        strip->Owner().SetActive(shown);
    }
    if (!shown) {
        return;
    }
    if (auto* slider = source->slider.Get()) {
        // An inverted slider runs backwards: a reading of 0.3 is passed on as 0.7.
        strip->SetValue(source->isSliderInverted ? 1.0f - slider->Value() : slider->Value());
    }
    auto* from = source->textUI.Get();
    if (auto* to = strip->textUI.Get(); from && to) {
        to->SetText(from->text);
    }
}

void ChooseCarUI::Show(bool forceUpdateCars)
{
    // Raised before the content is activated or any card is rebuilt, and also when the existing
    // cards are merely faded in again.
    onShow();
    if (isFirstDisplayForAnalytics) {
        engine::Log::Info("[ChooseCarUI] First display for analytics");
        isFirstDisplayForAnalytics = false;
        if (auto* analytics = Analytics::instance()) {
            analytics->AddFirstDisplayCarList();
        }
    }
    if (auto* content = mainUI.Get()) {
        content->SetActive(true);
    }
    auto* app = AppManager::instance();
    if (auto* icon = headsetIcon.Get()) {
        icon->SetActive(app && !app->GetMRRelayHeadsetIDs().empty());
    }
    // Only the first Show finds no group; it starts transparent, so nothing under it is seen until
    // StartFadeIn.
    if (!canvasGroup) {
        canvasGroup = GetComponent<engine::ui::CanvasGroup>();
        if (auto* group = canvasGroup.Get()) {
            group->alpha = 0.0f;
        }
    }
    if (auto* button = settingsButton.Get()) {
        button->interactable = true;
    }
    if (forceUpdateCars && app && app->currentCar) {
        GetWorld().Destroy(app->currentCar->Owner());
    }
    // Existing cards are kept, along with their state; only a forced call or an empty list goes on
    // to a rebuild.
    if (listParent && listParent->ChildCount() > 0 && !forceUpdateCars) {
        StartFadeIn();
        return;
    }
    DestroyCards();
    UpdateCarList();
}

void ChooseCarUI::Hide()
{
    if (auto* content = mainUI.Get()) {
        content->SetActive(false);
    }
}

void ChooseCarUI::UpdateCarList()
{
    // A count left above 0 would make the new cards refuse presses and keep the settings button
    // disabled.
    CarIconUI::isActionInProgress() = 0;
    if (auto* waiting = waitingCatalogUI.Get()) {
        waiting->SetActive(true);
    }
    LoadThumbnails();
}

void ChooseCarUI::ActivateButtons(bool activate)
{
    if (auto* button = settingsButton.Get()) {
        button->interactable = activate;
    }
}

void ChooseCarUI::LoadThumbnails()
{
    auto* app = AppManager::instance();
    auto* sprites = SpriteManager::instance();
    if (app && sprites) {
        for (const auto& car : app->GetCarsFromCurrentCountry()) {
            sprites->AddSpriteToLoad(car.carId);
            // A definition listing several versions ("a;b") names the version pictures.
            auto parts = engine::StringUtil::Split(car.definition, ";");
            if (parts.size() < 2) {
                continue;
            }
            for (const auto& part : parts) {
                if (part.empty()) {
                    // A doubled or trailing separator can leave an empty part, which names no
                    // version.
                    continue;
                }
                sprites->AddSpriteToLoad(ChooseVersionUI::VersionPictureId(car.carId, part));
            }
        }
    }
    // A fixed delay, not tied to the pictures' arrival. It is queued even without a manager, so
    // that the routine still runs and takes the waiting indicator down.
    Invoke("UpdateCars", 1.0f, [this] { UpdateCars(); });
}

void ChooseCarUI::UpdateCars()
{
    // Stops a build still waiting between frames; otherwise two runs could both add cards to the
    // list.
    StopRoutine(buildRoutine_);
    buildRoutine_ = StartRoutine(UpdateCarsRoutine());
}

void ChooseCarUI::OnCarLoaded(const std::string& carId, bool configurable)
{
    auto* manager = carConfiguratorMgr.Get();
    auto* app = AppManager::instance();
    if (!configurable || !manager || !app) {
        return;
    }
    // Counts the versions of the car now loaded, so this relies on `currentCar` being set when the
    // card raises its event. With a single version the chooser stays closed.
    if (manager->GetAvailableVersions(app->currentCar.Get()).size() > 1) {
        if (auto* chooser = chooseVersionUI.Get()) {
            chooser->Show(carId);
        }
    }
}

void ChooseCarUI::DestroyCards()
{
    auto* parent = listParent.Get();
    if (!parent) {
        return;
    }
    // Hidden at once so that the list no longer counts them before the end
    // of the frame destroys them.
    for (auto* child : parent->ChildrenSnapshot()) {
        child->SetActive(false);
        GetWorld().Destroy(*child);
    }
}

engine::Routine ChooseCarUI::UpdateCarsRoutine()
{
    auto* app = AppManager::instance();
    // Copied by value, because the loop runs after a wait and the manager may be gone by then.
    const std::vector<CarBundleDescription> cars = app ? app->GetCarsFromCurrentCountry() : std::vector<CarBundleDescription> {};
    DestroyCards();
    // Destruction takes effect at the end of the frame; waiting here keeps old and new cards from
    // sharing the list.
    co_await engine::EndOfFrame {};
    // Taken again after every wait: the manager may be gone by then.
    app = AppManager::instance();
    engine::Log::Info("[ChooseCarUI] Receive descriptions " + std::to_string(cars.size()));

    std::vector<std::string> names;
    for (const auto& car : cars) {
        // Cars without offer that share a name are versions of one card.
        if (!car.configurable && std::find(names.begin(), names.end(), car.name) != names.end()) {
            continue;
        }
        engine::Log::Info("[ChooseCarUI] Add car to small menu: " + car.carId);
        auto* parent = listParent.Get();
        if (!parent || !carIconTemplate) {
            engine::Log::Error("[ChooseCarUI] No card template or list to add " + car.carId + " to");
            // Leaves the loop only: the next car would fail alike, and the steps below must still
            // end the waiting state.
            break;
        }
        auto& object = carIconTemplate(*parent);
        auto* card = object.GetComponent<CarIconUI>();
        if (!card) {
            engine::Log::Error("[ChooseCarUI] The card template made no card");
            object.SetActive(false);
            GetWorld().Destroy(object);
            break;
        }
        object.SetName(app ? app->GetCarName(car.carId) : car.name);
        names.push_back(car.name);
        card->configurable = car.configurable;
        // The id and flag are captured by value, since `car` lives in this routine's own list,
        // which is gone when a card is pressed later.
        card->carHasBeenLoaded.Add(this, [this, carId = car.carId, configurable = car.configurable] { OnCarLoaded(carId, configurable); });
        card->AddDescription(car);
    }

    if (auto* list = scroll.Get()) {
        // Counted before merging: the wrap follows the catalogue's size.
        list->endless = cars.size() >= 4;
        co_await engine::EndOfFrame {};
        // Looked up again after each wait, as the list may have been destroyed in between.
        if (auto* again = scroll.Get()) {
            again->Refresh();
        }
        co_await engine::EndOfFrame {};
        co_await engine::EndOfFrame {};
        if (auto* again = scroll.Get()) {
            // Panels count from 0, so this is the second card.
            again->GoToPanel(1);
        }
        co_await engine::Seconds { 0.2f };
    }

    // Reached with an empty catalogue or a broken-off loop as well, so the indicator does not stay
    // up.
    if (auto* waiting = waitingCatalogUI.Get()) {
        waiting->SetActive(false);
    }
    app = AppManager::instance();
    if (app && app->AnAppUpdateIsAvailable()) {
        if (auto* banner = updateAppUI.Get()) {
            banner->SetActive(true);
        }
    }
    StartFadeIn();
}

// A second from transparent to opaque.
void ChooseCarUI::StartFadeIn()
{
    // Ends a fade still running, so that two routines never write the same alpha. Without the
    // group that Show fetches there is no fade.
    StopRoutine(fadeRoutine_);
    if (canvasGroup) {
        fadeRoutine_ = StartRoutine(engine::ui::FadeAlpha(canvasGroup, 1.0f, 0.0f, 1.0f));
    }
}
