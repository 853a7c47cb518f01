/*
 * Keeps a top-bar label translated and turns a tap into an in-app action or an opened address.
 * Awake registers the entry with the TranslationManager and OnDestroy withdraws it, so the two
 * must stay paired. Start sets the first text, and an empty translateTAG leaves the label alone.
 */
#include "UI/TopMenuElement.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/AppUIManager.h"
#include "AppManagement/TranslationManager.h"

#include "engine/ui/Text.h"

void TopMenuElement::Awake()
{
    if (auto* manager = TranslationManager::instance()) {
        manager->AddRuntimeObjectToTranslate(this);
    }
}

void TopMenuElement::OnDestroy()
{
    if (auto* manager = TranslationManager::instance()) {
        manager->RemoveRuntimeObjectToTranslate(this);
    }
}

void TopMenuElement::Start()
{
    Translate();
}

void TopMenuElement::Translate()
{
    if (translateTAG.empty()) {
        return;
    }
    if (auto* label = textUI.Get()) {
        // Laid out for the language's direction, as every translated label is.
        if (auto* manager = TranslationManager::instance()) {
            manager->UpdateTextUIForArabic(*label);
        }
        label->SetText(TranslationManager::Translate(translateTAG));
    }
}

void TopMenuElement::OnClick()
{
    if (auto* ui = AppUIManager::instance()) {
        ui->PlayUIDefaultClick();
    }
    if (externalLink.empty()) {
        if (clickEvent) {
            clickEvent();
        }
        return;
    }
    // The address is copied: the action may change this entry.
    const std::string url = externalLink;
    if (auto* app = AppManager::instance()) {
        app->OpenURL(url);
    }
    // Told after the address was handed over, and also when there is no AppManager to open it.
    if (clickEventURL) {
        clickEventURL(url);
    }
}
