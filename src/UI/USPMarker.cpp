/*
 * The marker compares its `id` with the selling point current in the car's manager and checks
 * whether the popup is visible. That answer picks its label each frame, while a click also uses
 * `isDisplayed` to choose between closing the popup and opening its own point.
 */
#include "UI/USPMarker.h"

#include "AppManagement/TranslationManager.h"
#include "UI/InfoPopupManager.h"
#include "Vehicles/CarAnimated.h"
#include "Vehicles/CarUSPManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/ui/Text.h"

void USPMarker::Start()
{
    if (markerText) {
        markerText->SetText(TranslationManager::Translate(OpenKey));
    }
}

bool USPMarker::ShowsItsSellingPoint() const
{
    auto* manager = car ? car->carUSPManager.Get() : nullptr;
    // Both must hold: with point 2 current but the popup's contents hidden, marker 2 still answers
    // false.
    return manager && popup && manager->currentUSP == id && popup->isContentsVisible;
}

void USPMarker::Update()
{
    if (markerText) {
        // Only a label showing the other key is replaced, so a label the
        // scene set to something else is left alone.
        bool closing = ShowsItsSellingPoint();
        std::string wanted = TranslationManager::Translate(closing ? CloseKey : OpenKey);
        std::string other = TranslationManager::Translate(closing ? OpenKey : CloseKey);
        if (markerText->text == other) {
            markerText->SetText(wanted);
        }
    }
    if (debugClick) {
        debugClick = false;
        Click();
    }
}

void USPMarker::Click()
{
    if (!car || !popup) {
        return;
    }
    float now = GetWorld().GetTime().time();
    // After a click accepted at 10.0 s, one at 10.1 is dropped and one at 10.25 passes. Dropped
    // clicks do not restart the delay, and the initial -1000 lets the first click through.
    if (now - lastClickTime < debounceTime) {
        return;
    }
    lastClickTime = now;
    auto* manager = car->carUSPManager.Get();
    // If another point has become current since this marker opened its own, the click does not
    // close: it goes on to open this marker's point again.
    if (isDisplayed && manager && manager->currentUSP == id) {
        engine::Log::Info("[USPMarger] Ask Close");
        popup->AskClosePopup();
        isDisplayed = false;
        return;
    }
    if (popup->isContentsVisible) {
        engine::Log::Info("[USPMarger] Hide Popup");
        popup->HidePopup();
    }
    engine::Log::Info("[USPMarger] Ask Open");
    if (manager) {
        manager->ActivateUSPFromExterior(id, true);
    }
    isDisplayed = true;
}
