/*
 * Reads three gesture flags from the interaction controller, and answers false while the UI
 * manager or controller is missing.
 */
#include "UI/ViewMoveValidator.h"

#include "AppManagement/AppUIManager.h"
#include "Interaction/InteractionController.h"

bool ViewMoveValidator::Validate()
{
    auto* ui = AppUIManager::instance();
    auto* gestures = ui ? ui->interactionController.Get() : nullptr;
    return gestures && gestures->isCarMoved && gestures->isRotationUsed && gestures->isScaleUsed;
}
