/*
 * Each goal is read from the state of AppUIManager or its interaction controller, and a null
 * anywhere on that path counts as not reached, so the popup keeps waiting.
 */
#include "UI/TutoValidators.h"

#include "AppManagement/AppUIManager.h"
#include "Interaction/InteractionController.h"

#include "engine/ar/ARPlaneManager.h"

bool ARCarPlacedValidator::Validate()
{
    auto* ui = AppUIManager::instance();
    auto* gestures = ui ? ui->interactionController.Get() : nullptr;
    return gestures && !gestures->isFirstRaycast;
}

void ARPlanesDetectedValidator::OnPopupShown()
{
    auto* ui = AppUIManager::instance();
    if (auto* gestures = ui ? ui->interactionController.Get() : nullptr) {
        planeManager = gestures->arPlaneManager;
    }
}

bool ARPlanesDetectedValidator::Validate()
{
    auto* planes = planeManager.Get();
    return planes && planes->TrackableCount() > 0;
}

bool DriverViewExitHintValidator::Validate()
{
    auto* ui = AppUIManager::instance();
    // Already true if the popup is shown outside the driver view, in which case its next poll
    // hides it.
    return ui && !ui->isDriverView;
}
