#include "UI/InfoPopupManager.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

#include <algorithm>

namespace {

std::string TrimBlanks(const std::string& s)
{
    size_t first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

}

void InfoPopupManager::Start()
{
    if (!canvasGroup) {
        canvasGroup = GetComponent<engine::ui::CanvasGroup>();
    }
}

void InfoPopupManager::OpenPopup(float delay)
{
    if (isContentsVisible) {
        return;
    }
    engine::Log::Info("[InfoPopupManager] Open popup" + Owner().Name());
    mustClose = false;
    isContentsVisible = true;
    Invoke("ActivateOpen", delay, [this] { ActivateOpen(); });
}

void InfoPopupManager::ClosePopup()
{
    engine::Log::Info("[InfoPopupManager] Close popup" + Owner().Name());
    lastActionTime = GetWorld().GetTime().time();
    if (!isContentsVisible) {
        return;
    }
    BeginClose();
}

void InfoPopupManager::HidePopup()
{
    appearCoef = 0.0f;
    isContentsVisible = false;
}

void InfoPopupManager::OnClick()
{
    engine::Log::Info("[InfoPopupManager] OnClick popup" + Owner().Name());
    float now = GetWorld().GetTime().time();
    if (now - lastActionTime < ClickDebounce) {
        return;
    }
    lastActionTime = now;
    if (isContentsVisible) {
        BeginClose();
    } else {
        BeginOpen();
    }
}

void InfoPopupManager::BeginOpen()
{
    mustOpen = true;
    mustClose = false;
    isContentsVisible = true;
}

void InfoPopupManager::BeginClose()
{
    mustOpen = false;
    mustClose = true;
}

void InfoPopupManager::SetVideo(const std::string& videoUrl)
{
    std::string unescaped;
    for (size_t at = 0; at < videoUrl.size();) {
        if (videoUrl.compare(at, 3, "%20") == 0) {
            unescaped += ' ';
            at += 3;
        } else {
            unescaped += videoUrl[at++];
        }
    }
    std::string a = TrimBlanks(unescaped);
    if (launchVideoButton) {
        launchVideoButton->SetActive(!a.empty());
    }
    if (!a.empty()) {
        videoAddress = a;
    }
}

void InfoPopupManager::SetTitle(const std::string& value)
{
    if (title) {
        title->SetText(value);
    }
}

void InfoPopupManager::SetDescription(const std::string& value)
{
    if (description) {
        description->SetText(value);
    }
}

void InfoPopupManager::SetPicture(std::optional<engine::ui::Sprite> picture)
{
    if (descriptionImg) {
        // A selling point without a picture leaves no empty frame.
        descriptionImg->Owner().SetActive(picture.has_value());
        descriptionImg->sprite = std::move(picture);
    }
}

void InfoPopupManager::ToggleCurrentOption(bool status)
{
    if (!getIdAsked) {
        return;
    }
    int id = getIdAsked();
    if (id >= 0 && askActivateAddon) {
        askActivateAddon(id, status);
    }
}

void InfoPopupManager::NextPopup()
{
    if (nextPopupAsked) {
        nextPopupAsked();
    }
}

void InfoPopupManager::PreviousPopup()
{
    if (previousPopupAsked) {
        previousPopupAsked();
    }
}

void InfoPopupManager::ChangePopup(int page, bool setPosition)
{
    if (changedPopupAsked) {
        changedPopupAsked(page, setPosition);
    }
}

void InfoPopupManager::ConfirmPopupChange()
{
    if (confirmPopupChangeAsked) {
        confirmPopupChangeAsked();
    }
}

void InfoPopupManager::LateUpdate()
{
    float dt = GetWorld().GetTime().deltaTime();
    if (mustOpen) {
        appearCoef += dt * FadeSpeed;
        if (appearCoef >= 1.0f) {
            appearCoef = 1.0f;
            mustOpen = false;
        }
    }
    if (mustClose) {
        appearCoef -= dt * FadeSpeed;
        if (appearCoef <= 0.0f) {
            appearCoef = 0.0f;
            mustClose = false;
            isContentsVisible = false;
            if (videoPanel) {
                videoPanel->SetActive(false);
            }
            // Listeners may not destroy the popup: nothing is touched after.
            closeEvent();
        }
    }
    if (canvasGroup) {
        canvasGroup->alpha = appearCoef;
        canvasGroup->blocksRaycasts = appearCoef > 0.5f;
        canvasGroup->interactable = appearCoef > 0.5f;
    }
}

void InfoPopupManager::OnDisable()
{
    isContentsVisible = false;
}
