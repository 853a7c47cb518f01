/*
 * Shows a message and hides it again on a timer armed by OnEnable. Activating an already active
 * popup would not enable it again, so Show then cancels the pending timer and arms a new one
 * itself.
 */
#include "UI/NotificationPopup.h"

#include "AppManagement/TranslationManager.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

void NotificationPopup::OnEnable() { ArmDelay(); }

void NotificationPopup::ArmDelay()
{
    if (delay > 0.0f) {
        Invoke("Desactivate", delay, [this] { Desactivate(); });
    }
}

void NotificationPopup::Desactivate()
{
    Owner().SetActive(false);
}

void NotificationPopup::Show(const std::string& text)
{
    if (auto* label = messageUI.Get()) {
        if (auto* translations = TranslationManager::instance()) {
            translations->UpdateTextUIForArabic(*label);
        }
        label->SetText(text);
    }
    if (Owner().ActiveSelf()) {
        CancelInvoke("Desactivate");
        ArmDelay();
        return;
    }
    Owner().SetActive(true);
}
