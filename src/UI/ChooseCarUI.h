#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <functional>

class CarConfiguratorManager;
class ChooseVersionUI;
class DownloaderInfo;

namespace engine {
class SceneObject;
namespace ui {
class Button;
class CanvasGroup;
class ScrollSnap;
}
}

// The car catalogue, the showroom's home screen: a horizontal snapping list
// of car cards, one per car that the brand offers in the current country,
// in catalogue order. Cars without offer that share a name get one card
// (the version chooser lists the others). The list wraps endlessly from
// four cars on.
//
// Building the cards is spread over frames: the car pictures are queued
// first, the cards are made a second later, then the list is recentred on
// its second card before the screen fades in. A configurable car whose
// model can show several versions of its offer goes from its card to the
// version chooser once it is loaded.
class ChooseCarUI : public engine::Component {
public:
    // Builds one card under `parent` and returns its object, which carries a
    // CarIconUI. Scene objects cannot be cloned here, so the scene gives the
    // card's builder rather than a template object.
    using CarIconTemplate = std::function<engine::SceneObject&(engine::SceneObject& parent)>;

    // Shows the screen; rebuilds the cards when forced or when there are none.
    void Show(bool forceUpdateCars);
    // Hides the content at once, without a fade.
    void Hide();
    // Rebuilds the cards: releases every card action, shows the waiting
    // indicator, queues the pictures and builds the cards a second later.
    void UpdateCarList();
    void ActivateButtons(bool activate);
    // Starts the card-building routine.
    void UpdateCars();
    void LoadThumbnails();

    // Raised at each Show.
    engine::Event<> onShow;
    engine::Ref<ChooseVersionUI> chooseVersionUI;
    engine::Ref<CarConfiguratorManager> carConfiguratorMgr;
    // The update banner.
    engine::Ref<engine::SceneObject> updateAppUI;
    engine::Ref<engine::SceneObject> mainUI;
    engine::Ref<engine::ui::ScrollSnap> scroll;
    // Shown when headsets are registered for the relay.
    engine::Ref<engine::SceneObject> headsetIcon;
    // The list's content; the cards are its children.
    engine::Ref<engine::SceneObject> listParent;
    CarIconTemplate carIconTemplate;
    engine::Ref<engine::ui::Button> settingsButton;
    bool isFirstDisplay { true };
    bool isFirstDisplayForAnalytics { true };
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::SceneObject> waitingCatalogUI;
    // The progress of a download that runs while the version chooser that started it is closed.
    engine::Ref<DownloaderInfo> downloadInfo;

protected:
    void Awake() override;
    void Update() override;

private:
    engine::Routine UpdateCarsRoutine();
    void ShowHiddenDownload();
    void StartFadeIn();
    void DestroyCards();
    // A configurable car just loaded from its card: several versions go through the chooser.
    void OnCarLoaded(const std::string& carId, bool configurable);

    engine::RoutineHandle fadeRoutine_;
    engine::RoutineHandle buildRoutine_;
};
