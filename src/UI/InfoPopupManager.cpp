#include "UI/InfoPopupManager.h"

#include "AppManagement/Utils/InputUtils.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

#include <algorithm>

namespace {

// Video buttons are optional scene data: a missing one is skipped.
void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown)
{
    if (auto* o = object.Get()) {
        o->SetActive(shown);
    }
}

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
    ShowControls(false);
    SetShown(playVideoButton, false);
    SetShown(replayVideoButton, false);
    if (auto* player = videoPlayer.Get()) {
        prepareConnection_ = player->prepareCompleted.Add(this, [this](engine::VideoPlayer* p) { CheckVideoEnd(p); });
        errorConnection_ = player->errorReceived.Add(this, [this](engine::VideoPlayer*, const std::string& message) {
            if (!OwnsPlayerSource()) {
                return;
            }
            engine::Log::Error("[InfoPopupManager] Video failed : " + message);
            EndVideo();
        });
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
    SetShown(replayVideoButton, false);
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
    if (auto* player = videoPlayer.Get()) {
        player->Stop();
    }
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
    SetShown(launchVideoButton, !a.empty());
    // Another page's clip does not play on under this page's text.
    if (a != videoAddress) {
        if (auto* player = videoPlayer.Get(); player && OwnsPlayerSource()) {
            player->Stop();
        }
        EndVideo();
    }
    if (!a.empty()) {
        videoAddress = a;
        if (auto* player = videoPlayer.Get()) {
            player->SetUrl(a);
        }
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

void InfoPopupManager::RemovePageToggles()
{
    auto* group = pageToggleGroup.Get();
    if (!group) {
        return;
    }
    auto& parent = group->Owner();
    for (size_t i = 0; i < parent.ChildCount(); ++i) {
        GetWorld().Destroy(*parent.Child(i));
    }
}

engine::ui::Toggle* InfoPopupManager::AddPageToggle()
{
    auto* group = pageToggleGroup.Get();
    if (!group || !pageToggleTemplate) {
        return nullptr;
    }
    auto& made = pageToggleTemplate(group->Owner());
    auto* toggle = made.GetComponent<engine::ui::Toggle>();
    if (!toggle) {
        GetWorld().Destroy(made);
        return nullptr;
    }
    toggle->SetGroup(group);
    return toggle;
}

void InfoPopupManager::SetPageToggles(int toggleQuantity)
{
    RemovePageToggles();
    for (int i = 0; i < toggleQuantity; ++i) {
        if (!AddPageToggle()) {
            return;
        }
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

bool InfoPopupManager::OwnsPlayerSource() const
{
    const auto* player = videoPlayer.Get();
    return player && !videoAddress.empty() && !player->clip() && player->url() == videoAddress;
}

bool InfoPopupManager::OpenVideoPanel()
{
    if (!OwnsPlayerSource()) {
        engine::Log::Warning("[InfoPopupManager] No clip of its own to play on " + Owner().Name());
        return false;
    }
    SetShown(videoPanel, true);
    pauseButtonTimer = 0.0f;
    return true;
}

void InfoPopupManager::AskPlayVideo()
{
    if (OpenVideoPanel()) {
        PlayVideo();
    }
}

void InfoPopupManager::PlayVideo()
{
    SetShown(playVideoButton, false);
    if (auto* player = videoPlayer.Get(); player && OwnsPlayerSource()) {
        player->Play();
    }
}

void InfoPopupManager::PauseVideo()
{
    SetShown(playVideoButton, true);
    ShowControls(false);
    if (auto* player = videoPlayer.Get()) {
        player->Pause();
    }
}

void InfoPopupManager::AskStopVideo()
{
    SetShown(videoPanel, false);
    if (auto* player = videoPlayer.Get()) {
        player->Stop();
    }
}

void InfoPopupManager::AskReplayVideo()
{
    if (OpenVideoPanel()) {
        ReplayVideo();
    }
}

void InfoPopupManager::ReplayVideo()
{
    SetShown(playVideoButton, false);
    SetShown(replayVideoButton, false);
    auto* player = videoPlayer.Get();
    if (!player || !OwnsPlayerSource()) {
        return;
    }
    engine::Log::Info("[InfoPopupManager] Play video : " + videoAddress);
    player->Stop();
    player->Play();
    StartRoutine(VideoEndCheck(++videoGeneration_));
}

void InfoPopupManager::CheckVideoEnd(engine::VideoPlayer* player)
{
    if (player == videoPlayer.Get() && OwnsPlayerSource() && player->isPlaying()) {
        StartRoutine(VideoEndCheck(videoGeneration_));
    }
}

// The check gives up as soon as the clip changes, so the end of one page's
// video never hides the next page's.
engine::Routine InfoPopupManager::VideoEndCheck(uint64_t generation)
{
    auto* player = videoPlayer.Get();
    if (!player) {
        co_return;
    }
    const float start = GetWorld().GetTime().unscaledTime();
    bool failed = false;
    while (!player->isPrepared()) {
        if (generation != videoGeneration_) {
            co_return;
        }
        if (!player->error().empty() || GetWorld().GetTime().unscaledTime() - start > VideoReadyTimeout) {
            failed = true;
            break;
        }
        co_await engine::EndOfFrame {};
    }
    if (!failed) {
        // Playback runs to the clip's end, or to a stop or failure on the way.
        while (generation == videoGeneration_ && player->error().empty() && (player->isPlaying() || player->isPaused())
            && player->time() < player->length()) {
            co_await engine::NextFrame {};
        }
        // A stop on the way (its button, the popup closing) leaves the rest to whoever stopped it.
        if (generation != videoGeneration_ || !player->error().empty() || player->time() < player->length()) {
            co_return;
        }
        engine::Log::Info("[InfoPopupManager] Video played to its end : " + videoAddress);
    } else {
        engine::Log::Error("[InfoPopupManager] Video not ready : " + (player->error().empty() ? videoAddress : player->error()));
    }
    EndVideo();
}

void InfoPopupManager::EndVideo()
{
    ++videoGeneration_;
    ShowControls(false);
    SetShown(playVideoButton, false);
    SetShown(replayVideoButton, false);
    SetShown(videoPanel, false);
}

void InfoPopupManager::ShowControls(bool show)
{
    SetShown(pauseVideoButton, show);
    SetShown(stopVideoButton, show);
}

// A touch brings the controls back; about two seconds after the last one
// they go again.
void InfoPopupManager::UpdateVideoControls(float dt)
{
    auto* player = videoPlayer.Get();
    if (!player || !player->isPlaying()) {
        return;
    }
    if (Utils::Input::GetActiveTouchCount() > 0) {
        pauseButtonTimer = std::min(pauseButtonTimer + 1.0f, 2.0f);
        ShowControls(true);
    }
    if (pauseButtonTimer < 0.0f) {
        ShowControls(false);
    } else {
        pauseButtonTimer -= dt;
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
            if (auto* player = videoPlayer.Get()) {
                player->Stop();
            }
            SetShown(videoPanel, false);
            // Listeners may not destroy the popup: nothing is touched after.
            closeEvent();
        }
    }
    if (canvasGroup) {
        canvasGroup->alpha = appearCoef;
        canvasGroup->blocksRaycasts = appearCoef > 0.5f;
        canvasGroup->interactable = appearCoef > 0.5f;
    }
    UpdateVideoControls(dt);
}

void InfoPopupManager::OnDisable()
{
    isContentsVisible = false;
    if (auto* player = videoPlayer.Get()) {
        player->Stop();
    }
}
