/*
 * Claims the shared popup slot while enabled and frees it when disabled, filling the text on each
 * enabling with the translation of the key that GetTranslationTag picks.
 */
#include "UI/DiscoverMorePopup.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/TranslationManager.h"

#include "engine/ui/Text.h"

void DiscoverMorePopup::OnEnable()
{
    if (auto* app = AppManager::instance()) {
        app->popupDisplayed = PopupName;
    }
    if (auto* text = textUI.Get()) {
        if (auto* manager = TranslationManager::instance()) {
            manager->UpdateTextUIForArabic(*text);
        }
        text->text = TranslationManager::Translate(GetTranslationTag());
    }
}

void DiscoverMorePopup::OnDisable()
{
    if (auto* app = AppManager::instance()) {
        app->popupDisplayed.clear();
    }
}

std::string DiscoverMorePopup::GetTranslationTag() const
{
    if (auto* app = AppManager::instance()) {
        std::string carText = app->GetDiscoverMoreText();
        // An empty key means the car has no text of its own, so the default applies.
        if (!carText.empty()) {
            return carText;
        }
    }
    return defaultTranslationTag;
}
