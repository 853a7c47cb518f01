/*
 * Opens and closes the boot organiser panel in step with the camera and the app's UI controller.
 * Show saves the camera position before the organiser starts and Hide restores it after the
 * organiser has closed, so the two calls belong in pairs.
 */
#include "BootOrganizer/BootOrganizerUIManager.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "Interaction/ViewPositionningManager.h"
#include "Vehicles/CarAnimated.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"

void BootOrganizerUIManager::Awake()
{
    // The base hides the panel and finds its mask.
    FrameUI::Awake();
    Reset();
}

void BootOrganizerUIManager::Reset()
{
    for (const auto& ui : uiToReset) {
        if (ui) {
            ui->SetActive(false);
        }
    }
}

void BootOrganizerUIManager::Show()
{
    CarAnimated* car = AppManager::CurrentCarOfApp();
    if (auto* views = ViewPositionningManager::instance()) {
        views->SaveCameraPosition();
    }
    if (askConfiguratorButton) {
        auto* app = AppManager::instance();
        // Needs a car with a configurator and a non-empty product address; car is tested first
        // because there may be none.
        const bool offered = car && car->configurator && app && !app->GetCarProductUri(car->carId).empty();
        askConfiguratorButton->Owner().SetActive(offered);
    }
    FrameUI::Show();
    if (auto* analytics = Analytics::instance()) {
        analytics->AddBootOrganizerMenuEvent(car ? car->carId : std::string {});
    }
    if (auto* controller = GetWorld().FindObjectOfType<AppUIManager>()) {
        controller->InitTrunkOrganizer();
    }
    // Reset runs before the demo menu is activated, so the menu ends up visible even if uiToReset
    // lists it.
    Reset();
    if (demoMenu) {
        demoMenu->SetActive(true);
    }
}

void BootOrganizerUIManager::Hide()
{
    // The boot keeps what it shows: only the headset role resets the car
    // when the panel closes.
    FrameUI::Hide();
    if (auto* controller = GetWorld().FindObjectOfType<AppUIManager>()) {
        controller->CloseOrganizer();
    }
    if (auto* views = ViewPositionningManager::instance()) {
        views->RestoreCameraPosition();
    }
}
