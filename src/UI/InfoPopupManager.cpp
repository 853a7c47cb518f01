/*
 * Fades a popup in and out, fills its widgets, forwards page requests to the owner's callbacks and
 * runs a clip through a video player. Opening and closing set flags; LateUpdate moves the fade on
 * and completes a close. Video work rests on two guards: OwnsPlayerSource tells whether the player
 * holds this popup's address, and a generation counter lets waiting end checks notice that their
 * playback is over. EndVideo is the common way out for a finished, failed or replaced clip and
 * bumps that counter. SetVideo has to come before the play calls, which do not start a clip
 * without an address of the popup's own.
 */
#include "UI/InfoPopupManager.h"

#include "AppManagement/AppManager.h"
#include "AppManagement/Utils/InputUtils.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/media/AudioSource.h"
#include "engine/media/VideoPlayer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"

#include <algorithm>
#include <cmath>

namespace {

// Video buttons are optional scene data: a missing one is skipped.
void SetShown(const engine::Ref<engine::SceneObject>& object, bool shown)
{
    if (auto* o = object.Get()) {
        o->SetActive(shown);
    }
}

// Sounds are optional scene data too.
void PlaySound(const engine::Ref<engine::AudioSource>& source)
{
    if (auto* s = source.Get()) {
        s->Play();
    }
}

std::string TrimBlanks(const std::string& s)
{
    size_t first = s.find_first_not_of(" \t\r\n");
    // Text of blanks alone has no first index, and substr would throw on npos. Otherwise "  a b "
    // gives first 2 and last 4, so 4 - 2 + 1 = 3 characters stay.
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
    ShowPlayButtons(false);
    ShowReplayButtons(false);
    SetShown(fullscreenVideo, false);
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
    // isContentsVisible turns true before the delay runs out, so a second call in the meantime
    // does nothing. It also stays true through the closing fade, so a call then is dropped too.
    if (isContentsVisible) {
        return;
    }
    engine::Log::Info("[InfoPopupManager] Open popup" + Owner().Name());
    mustClose = false;
    isContentsVisible = true;
    PlaySound(openSound);
    PlaySound(descriptionSound);
    ShowReplayButtons(false);
    Invoke("ActivateOpen", delay, [this] { ActivateOpen(); });
}

void InfoPopupManager::ClosePopup()
{
    engine::Log::Info("[InfoPopupManager] Close popup" + Owner().Name());
    // Stamped even when the popup is already hidden, so a click right after a close does not
    // reopen it: closed at 10.00, a click at 10.05 falls inside the 0.1 s and is ignored.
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

void InfoPopupManager::SetHover(bool value)
{
    if (value != isHover) {
        PlaySound(hoverSound);
    }
    ClickableItem::SetHover(value);
}

void InfoPopupManager::BeginOpen()
{
    mustOpen = true;
    mustClose = false;
    isContentsVisible = true;
    PlaySound(openSound);
    PlaySound(descriptionSound);
    ShowReplayButtons(false);
}

void InfoPopupManager::BeginClose()
{
    // Clearing mustOpen turns a fade round from where it stands: at appearCoef 0.4 the popup is
    // gone after 0.08 s instead of 0.2 s.
    mustOpen = false;
    mustClose = true;
    PlaySound(closeSound);
    StopDescriptionSound();
    if (auto* player = videoPlayer.Get()) {
        player->Stop();
    }
}

void InfoPopupManager::SetVideo(const std::string& videoUrl)
{
    std::string unescaped;
    for (size_t at = 0; at < videoUrl.size();) {
        // Only "%20" is decoded; other escapes stay as they are. Near the end, compare sees fewer
        // than three characters and finds no match.
        if (videoUrl.compare(at, 3, "%20") == 0) {
            unescaped += ' ';
            at += 3;
        } else {
            unescaped += videoUrl[at++];
        }
    }
    // Trimming follows the decoding so that encoded blanks at the ends go too: "%20my%20clip.mp4"
    // becomes "my clip.mp4".
    std::string a = TrimBlanks(unescaped);
    SetShown(launchVideoButton, !a.empty());
    // Another page's clip does not play on under this page's text.
    if (a != videoAddress) {
        // OwnsPlayerSource compares with the old videoAddress, so this check has to come before
        // the new address is stored below.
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
        // The first failure ends the loop, since a missing group or template would fail for the
        // rest as well.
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
    // Without the empty check, an unset videoAddress would match a player with an empty url. A
    // player that holds a clip object does not count as the popup's, whatever its url says.
    return player && !videoAddress.empty() && !player->clip() && player->url() == videoAddress;
}

bool InfoPopupManager::OpenVideoPanel()
{
    if (!OwnsPlayerSource()) {
        engine::Log::Warning("[InfoPopupManager] No clip of its own to play on " + Owner().Name());
        return false;
    }
    SetShown(videoPanel, true);
    // From zero the timer drops below zero after one playing frame, so the controls hide on the
    // next one unless a touch comes.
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
    ShowPlayButtons(false);
    StopDescriptionSound();
    // This also serves to resume after a pause: unlike ReplayVideo, it neither stops the player
    // first nor starts a new end check.
    if (auto* player = videoPlayer.Get(); player && OwnsPlayerSource()) {
        player->Play();
    }
}

void InfoPopupManager::PauseVideo()
{
    ShowPlayButtons(true);
    SetShown(pauseVideoButton, false);
    SetShown(stopVideoButton, false);
    SetShown(pauseVideoButtonFS, false);
    // An end check already running keeps waiting through the pause, since it accepts a paused
    // player as well as a playing one.
    if (auto* player = videoPlayer.Get()) {
        player->Pause();
    }
}

void InfoPopupManager::AskStopVideo()
{
    HideVideoPanel();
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
    ShowPlayButtons(false);
    ShowReplayButtons(false);
    StopDescriptionSound();
    auto* player = videoPlayer.Get();
    if (!player || !OwnsPlayerSource()) {
        return;
    }
    engine::Log::Info("[InfoPopupManager] Play video : " + videoAddress);
    player->Stop();
    player->Play();
    // The new number retires older checks. If it goes from 4 to 5, CheckVideoEnd may add another
    // check with 5 once the player is ready; whichever sees the end first calls EndVideo, which
    // makes it 6, and the other gives up.
    StartRoutine(VideoEndCheck(++videoGeneration_));
}

void InfoPopupManager::CheckVideoEnd(engine::VideoPlayer* player)
{
    // The playing test leaves out a clip that was merely prepared. A check started here shares the
    // current generation instead of raising it, so one already running from ReplayVideo stays
    // valid.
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
    // Unscaled time keeps the timeout at five real seconds even when game time is slowed or
    // paused.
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
            // For a 12 s clip, leaving the loop at 7 s returns here with the buttons untouched; at
            // 12 s the routine goes on to EndVideo.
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
    // A check still waiting finds its number out of date and leaves the panel alone, even if a new
    // clip has started by then. The player itself is not stopped here; SetVideo does that before
    // calling.
    ++videoGeneration_;
    SetShown(pauseVideoButton, false);
    SetShown(stopVideoButton, false);
    SetShown(pauseVideoButtonFS, false);
    ShowPlayButtons(false);
    ShowReplayButtons(false);
    HideVideoPanel();
}

// The full-screen view draws over the whole screen, outside the popup, but
// belongs to the video panel: it goes whenever the panel goes.
void InfoPopupManager::HideVideoPanel()
{
    SetShown(videoPanel, false);
    SetShown(fullscreenVideo, false);
}

void InfoPopupManager::MaximizeVideo()
{
    SetShown(fullscreenVideo, true);
}

void InfoPopupManager::MinimizeVideo()
{
    SetShown(fullscreenVideo, false);
}

// The controls a touch brings while the clip plays, in both views.
void InfoPopupManager::ShowControls(bool show)
{
    SetShown(pauseVideoButton, show);
    SetShown(stopVideoButton, show);
    SetShown(pauseVideoButtonFS, show);
    SetShown(maximizeButton, show);
    SetShown(minimizeButton, show);
}

void InfoPopupManager::ShowPlayButtons(bool show)
{
    SetShown(playVideoButton, show);
    SetShown(playVideoButtonFS, show);
}

void InfoPopupManager::ShowReplayButtons(bool show)
{
    SetShown(replayVideoButton, show);
    SetShown(replayVideoButtonFS, show);
}

void InfoPopupManager::StopDescriptionSound()
{
    if (auto* s = descriptionSound.Get()) {
        s->Stop();
    }
}

// The ring breathes between 4 and 4 + 3 s, s the content root's horizontal
// scale, so it keeps its pulse as the car is scaled in the room.
void InfoPopupManager::PulseRing()
{
    auto* ring = circleOutline.Get();
    if (!ring) {
        return;
    }
    ring->SetActive(true);
    if (!ring->ActiveInHierarchy()) {
        return;
    }
    auto* app = AppManager::instance();
    auto* root = app ? app->root.Get() : nullptr;
    const float s = root ? root->GetTransform().LocalScale().x : 1.0f;
    const float t = GetWorld().GetTime().time();
    // The sine's absolute value repeats about every 0.8 s (pi / 4); with s at 0.5 the scale moves
    // between 4 and 5.5.
    ring->GetTransform().SetLocalScale(engine::Vec3 { 4.0f + 3.0f * std::abs(std::sin(4.0f * t)) * s });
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
        // Added on each playing frame a touch lasts: from 0, one frame gives 1 and a second nearly
        // 2, where the cap holds it. Adding before the test below lets a touch lift an expired
        // timer, say from -0.02 to 0.98, before it hides the controls.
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
            // The state is settled before closeEvent is raised, so a listener that calls OpenPopup
            // passes its visibility check and starts a new opening.
            appearCoef = 0.0f;
            mustClose = false;
            isContentsVisible = false;
            if (auto* player = videoPlayer.Get()) {
                player->Stop();
            }
            StopDescriptionSound();
            HideVideoPanel();
            // Listeners may not destroy the popup: nothing is touched after.
            closeEvent();
        }
    }
    // This still runs after the listeners of closeEvent, which is why they must leave the popup
    // alive. Input follows the fade: it is let through above one half, about 0.1 s into an opening
    // from hidden.
    if (canvasGroup) {
        canvasGroup->alpha = appearCoef;
        canvasGroup->blocksRaycasts = appearCoef > 0.5f;
        canvasGroup->interactable = appearCoef > 0.5f;
    }
    PulseRing();
    UpdateVideoControls(dt);
}

void InfoPopupManager::OnDisable()
{
    isContentsVisible = false;
    if (auto* player = videoPlayer.Get()) {
        player->Stop();
    }
    StopDescriptionSound();
    // The full-screen view lies outside the popup, so disabling the popup alone would leave it on
    // screen.
    SetShown(fullscreenVideo, false);
}
