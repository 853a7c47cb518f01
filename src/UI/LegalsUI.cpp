/*
 * Shows the legal notice in one of two forms and remembers which in isFromInit, because Close
 * leads to the showroom in one and to the settings in the other. Validate and the first-run Close
 * both hide the notice before StartShowroom, which does nothing without an AppUIManager.
 */
#include "UI/LegalsUI.h"

#include "AppManagement/Analytics.h"
#include "AppManagement/AppUIManager.h"
#include "AppManagement/Utils/Application.h"

#include "engine/core/Input.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

void LegalsUI::Show(bool fromInit)
{
    isFromInit = fromInit;
    Owner().SetActive(true);
    if (auto* close = closeButton.Get()) {
        close->SetActive(!fromInit);
    }
    if (auto* validate = validateButton.Get()) {
        validate->SetActive(fromInit);
    }
}

void LegalsUI::Close()
{
    if (isFromInit) {
        Owner().SetActive(false);
        StartShowroom();
        return;
    }
    if (auto* settings = settingsUI.Get()) {
        settings->SetActive(true);
    }
    Owner().SetActive(false);
}

void LegalsUI::Validate()
{
    Owner().SetActive(false);
    StartShowroom();
    if (auto* analytics = Analytics::instance()) {
        analytics->AddValidLegals();
    }
}

void LegalsUI::StartShowroom()
{
    if (auto* showroom = AppUIManager::instance()) {
        showroom->LanguageValidated();
    }
}

void LegalsUI::Update()
{
    // The device's back key arrives as the keyboard's escape key.
    if (Utils::Application::platform == Utils::RuntimePlatform::Android && GetWorld().GetInput().GetKeyDown(engine::Key::Escape)) {
        // The back key reaches Close even while the close button is hidden, which is why Close has
        // a first-run branch.
        Close();
    }
}
