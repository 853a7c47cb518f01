#pragma once

#include "AppManagement/ITranslatedObject.h"
#include "UI/ConfiguratorEltUI.h"
#include "Vehicles/Content/CountryArray.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiTypes.h"

#include <string>

class DownloaderInfo;

namespace engine {
class Animator;
namespace ui {
class Image;
class RectTransform;
}
}

// One card of the car catalogue: the car's picture, name and punch line and
// one action, chosen from what is on disk. A card whose model bundle (and,
// for a configurable car, whose offer) is missing offers a download; one
// whose stored version is below the catalogue's offers an update; otherwise
// it opens the car through the showroom controller.
//
// All cards share one counter of actions in progress (downloads and
// openings); while it is above 0 every card but a downloading one refuses
// presses.
//
//   state    | caption                                  | click
//   ---------+------------------------------------------+------------------------
//   DOWNLOAD | download (downloading while it runs)     | DownloadCar
//   UPDATE   | update (downloading while it runs)       | UpdateCar
//   DISPLAY  | open (loading while opening); downloaded | ShowCar (none when
//            | when canDownloadNotConfigurableCar       | canDownloadNotConfigurableCar)
// Waiting for the offer overrides the captions and keeps the state. The
// action area never stands empty: every state and flag has its caption.
// The "new" tag shows only for a car released less than `newTagDays` ago.
class CarIconUI : public ConfiguratorEltUI, public ITranslatedObject {
public:
    enum State : int {
        DISPLAY = 0,
        DOWNLOAD = 1,
        UPDATE = 2,
    };
    // Raised when the car opened from this card has been loaded. Listeners may
    // open other screens but not destroy the card.
    using CarHasBeenLoaded = engine::Event<>;
    using CarIconChanged = engine::Event<CarBundleDescription>;

    // Operations.
    void AddDescription(const CarBundleDescription& bundleDescription);
    void AskUpdateUI();
    void UpdateUI();
    void Click();
    // From the showroom controller once the car opened from this card is set up,
    // or when opening it ended without a load.
    void CarLoaded();
    // From the showroom controller when the car opened from this card could not
    // be loaded: the card's action ends without `carHasBeenLoaded`.
    void LoadFailed();
    void Translate() override;
    void CheckCarConfigFile();
    void OnCarConfigurationReceived(const std::string& receivedCarId, bool error);
    void DownloadCar();
    void UpdateCar();
    void CarDownloaded(const std::string& receivedCarId, bool error);
    void ShowCar();
    void LaunchDisplay();
    void StopDisplayAnim();
    void LoadCar();
    // The colour a carousel background takes while this card is centred.
    engine::ui::Color currentBackgroundColor() const { return currentBackgroundColor_; }

    // Events.
    CarHasBeenLoaded carHasBeenLoaded;
    CarIconChanged onCarIconChanged;

    // Shared by all cards: the card actions in progress. Kept in the current
    // world (as a service), so two worlds in one process never share it.
    static int& isActionInProgress();
    struct ActionCounter {
        int count { 0 };
    };

    // Scene data.
    engine::Ref<engine::ui::Image> bgImgUI;
    engine::ui::Color bgImgNormalColor { 1.0f, 1.0f, 1.0f, 1.0f };
    engine::ui::Color bgImgConceptColor { 1.0f, 1.0f, 1.0f, 1.0f };
    engine::Ref<engine::ui::Image> carImgUI;
    engine::Ref<engine::SceneObject> panel;
    engine::Ref<engine::ui::Text> carNameUI;
    engine::Ref<engine::ui::Text> carDefintionUI;
    bool configurable { false };
    bool canDownloadNotConfigurableCar { false };
    engine::Ref<engine::SceneObject> downloadUI;
    engine::Ref<engine::ui::Text> downloadText;
    engine::Ref<engine::SceneObject> downloadingUI;
    engine::Ref<engine::ui::Text> downloadingText;
    engine::Ref<engine::SceneObject> updateUI;
    engine::Ref<engine::ui::Text> updateText;
    engine::Ref<engine::SceneObject> waitingConfigurationUI;
    engine::Ref<engine::ui::Text> waitingConfigurationText;
    engine::Ref<engine::SceneObject> displayUI;
    engine::Ref<engine::ui::Text> displayText;
    // The action of a card at rest in state DISPLAY: "open" on a card that
    // opens its car, "downloaded" on one that only fetches cars.
    engine::Ref<engine::SceneObject> openUI;
    engine::Ref<engine::ui::Text> openText;
    engine::Ref<engine::SceneObject> downloadedUI;
    engine::Ref<engine::ui::Text> downloadedText;
    engine::Ref<engine::ui::Text> labelText;
    static constexpr float DefaultNewTagDays { 365.0f };
    float newTagDays { DefaultNewTagDays };
    engine::ui::Color bgTxtNormalColor { 0.0f, 0.0f, 0.0f, 1.0f };
    engine::ui::Color bgTxtConceptColor { 1.0f, 1.0f, 1.0f, 1.0f };
    engine::Ref<engine::ui::Button> mainButton;
    // Display animation, triggers "Start" and "Stop".
    engine::Ref<engine::Animator> animator;
    engine::Ref<engine::ui::Image> downloadAreaImgUIIcon;
    engine::Ref<engine::ui::Image> downloadAreaImgUI;
    engine::ui::Color downloadAreaColorNormal { 1.0f, 1.0f, 1.0f, 1.0f };
    engine::ui::Color downloadAreaColorConcept { 1.0f, 1.0f, 1.0f, 1.0f };
    // The card's progress bar; its mask shows the car picture.
    engine::Ref<DownloaderInfo> downloadInfo;

    // State.
    bool isDownloading { false };
    bool isDisplaying { false };
    std::string carId;
    std::string carName;
    std::string carDefinition;
    CarBundleDescription carDescriptionOnline;
    bool isDisplayAnimtionRunning { false };
    State currentState { DISPLAY };
    engine::Ref<engine::ui::RectTransform> rectTransform;
    engine::ui::Color initialBGColor { 1.0f, 1.0f, 1.0f, 1.0f };
    bool carNeedsUpdate { false };
    bool waitingCarConfiguration { false };
    float downloadStartTime { 0.0f };

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    engine::Routine CheckCarConfigFileRoutine();
    // Ends the opening begun by ShowCar; only a loaded car tells `carHasBeenLoaded`.
    void EndOpening(bool loaded);
    bool IsConcept() const { return carDescriptionOnline.carType == 1; }
    bool IsRecentRelease() const;
    // The car's model bundle is stored and no load of it was cut short.
    bool BundleExists() const;
    bool ConfigExists() const;
    void ShowProgress(bool shown);
    static void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown);

    engine::ui::Color currentBackgroundColor_ { 1.0f, 1.0f, 1.0f, 1.0f };
    engine::RoutineHandle configRoutine_;
    engine::Connection configConnection_;
    engine::Connection carConnection_;
    bool registeredForTranslation_ { false };
    // The download now running replaces a stored car (an update).
    bool isUpdating_ { false };
};
