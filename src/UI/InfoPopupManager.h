#pragma once

#include "UI/ClickableItem.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiTypes.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {
class AudioSource;
class SceneObject;
class VideoPlayer;
namespace ui {
class CanvasGroup;
class Image;
class Text;
class Toggle;
class ToggleGroup;
}
}

// The showroom's single selling-point popup: a title, a text, a picture and
// an optional video. It owns no content: its owner (the car's selling-point
// component) fills it and assigns the delegates through which the popup asks
// for other pages. Every delegate is optional; without them the popup is a
// single page (id -1, page count 0).
//
// Visibility, stepped after every frame:
//
// | state   | appearCoef | isContentsVisible | how it leaves                          |
// |---------|------------|-------------------|----------------------------------------|
// | hidden  | 0          | false             | OpenPopup (after its delay) / OnClick  |
// | opening | rising ×5/s| true              | reaches 1: open                        |
// | open    | 1          | true              | ClosePopup / OnClick: closing          |
// | closing | falling    | true              | reaches 0: hidden, closeEvent raised   |
//
// HidePopup jumps to hidden at once, without the close event.
//
// The video, on its panel, once the launch button asked for it:
//
// | state    | videoPanel | play button | pause, stop   | how it leaves                          |
// |----------|------------|-------------|---------------|----------------------------------------|
// | none     | off        | off         | off           | AskReplayVideo / AskPlayVideo: playing |
// | playing  | on         | off         | ~2 s a touch  | AskPauseVideo: paused; end or error    |
// | paused   | on         | on          | off           | AskPlayVideo: playing                  |
// | ended    | off        | off         | off           | (the launch button plays it again)     |
//
// The full-screen view (fullscreenVideo, part of the video panel) shows the
// same clip with its own play, pause and replay buttons; the maximise and
// minimise buttons open and close it and come and go with the controls.
//
// The popup plays only the clip of the page on show: a page with another
// address (or none) stops it, and the player's events about another source
// are ignored. A clip that fails, or is not ready within 5 s, ends at once.
class InfoPopupManager : public ClickableItem {
public:
    using NextPopupAsked = std::function<void()>;
    using PreviousPopupAsked = std::function<void()>;
    using ChangePopupAsked = std::function<void(int page, bool setPosition)>;
    using ConfirmPopupChangeAsked = std::function<void()>;
    using GetIdAsked = std::function<int()>;
    using CloseEvent = engine::Event<>;
    using PopupQuantityAsked = std::function<int()>;
    using AskActivateOption = std::function<void(int id, bool status)>;

    // Opening and closing.
    void OpenPopup(float delay);
    void AskOpenPopup() { OpenPopup(0.0f); }
    void ActivateOpen() { mustOpen = true; }
    void ClosePopup();
    void AskClosePopup() { ClosePopup(); }
    void HidePopup();
    void OnClick() override;
    // A change of hover plays the hover sound.
    void SetHover(bool value) override;

    // Contents.
    // Each "%20" becomes a blank and the outer blanks go; the launch button
    // shows exactly when something is left, which becomes the video address.
    void SetVideo(const std::string& videoUrl);
    void SetTitle(const std::string& value);
    void SetDescription(const std::string& value);
    void SetPicture(std::optional<engine::ui::Sprite> picture);
    // A hook for previous and next controls; this popup has none.
    void DisplayPreviousNext(bool) { }
    void ToggleCurrentOption(bool status);

    // Video (bound to the popup's video buttons).
    void AskPlayVideo();
    void PlayVideo();
    void AskPauseVideo() { PauseVideo(); }
    void PauseVideo();
    void AskStopVideo();
    void AskReplayVideo();
    void ReplayVideo();
    void MaximizeVideo();
    void MinimizeVideo();
    // Handler of the player's prepare-completed event.
    void CheckVideoEnd(engine::VideoPlayer* player);

    // Page toggles: one a page, made from the template under the group.
    // AddPageToggle gives none when the group, the template or the
    // template's toggle is missing.
    void RemovePageToggles();
    engine::ui::Toggle* AddPageToggle();
    void SetPageToggles(int toggleQuantity);

    // Forwarders to the delegates.
    void NextPopup();
    void PreviousPopup();
    void ChangePopup(int page, bool setPosition);
    void ConfirmPopupChange();
    int GetPopupId() const { return getIdAsked ? getIdAsked() : -1; }
    int GetPopupQuantity() const { return popupQuantityAsked ? popupQuantityAsked() : 0; }

    // Delegates, assigned by the owner each time it fills the popup.
    NextPopupAsked nextPopupAsked;
    PreviousPopupAsked previousPopupAsked;
    ChangePopupAsked changedPopupAsked;
    ConfirmPopupChangeAsked confirmPopupChangeAsked;
    GetIdAsked getIdAsked;
    // Several listeners; they may not destroy the popup.
    CloseEvent closeEvent;
    PopupQuantityAsked popupQuantityAsked;
    AskActivateOption askActivateAddon;

    // Widgets (scene data).
    engine::Ref<engine::ui::Text> title;
    engine::Ref<engine::ui::Text> description;
    engine::Ref<engine::ui::Image> descriptionImg;
    engine::Ref<engine::SceneObject> videoPanel;
    engine::Ref<engine::SceneObject> launchVideoButton;
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::VideoPlayer> videoPlayer;
    engine::Ref<engine::SceneObject> replayVideoButton;
    engine::Ref<engine::SceneObject> pauseVideoButton;
    engine::Ref<engine::SceneObject> stopVideoButton;
    engine::Ref<engine::SceneObject> playVideoButton;
    // The full-screen view and its buttons.
    engine::Ref<engine::SceneObject> fullscreenVideo;
    engine::Ref<engine::SceneObject> maximizeButton;
    engine::Ref<engine::SceneObject> minimizeButton;
    engine::Ref<engine::SceneObject> replayVideoButtonFS;
    engine::Ref<engine::SceneObject> pauseVideoButtonFS;
    engine::Ref<engine::SceneObject> playVideoButtonFS;
    // The ring that pulses with the popup, following the content root's scale.
    engine::Ref<engine::SceneObject> circleOutline;
    // Sounds; the description sound plays while the popup is open and
    // stops when a clip starts.
    engine::Ref<engine::AudioSource> openSound;
    engine::Ref<engine::AudioSource> closeSound;
    engine::Ref<engine::AudioSource> hoverSound;
    engine::Ref<engine::AudioSource> descriptionSound;
    engine::Ref<engine::ui::ToggleGroup> pageToggleGroup;
    // Makes one page toggle under the object given (the group's).
    std::function<engine::SceneObject&(engine::SceneObject& parent)> pageToggleTemplate;

    // The address the popup's video plays, set by SetVideo.
    std::string videoAddress;

    // Visibility.
    float appearCoef { 0.0f };
    bool mustOpen { false };
    bool mustClose { false };
    // How long the video controls stay after the last touch.
    float pauseButtonTimer { 0.0f };

    // Seconds a clip may take to get ready before it counts as failed.
    static constexpr float VideoReadyTimeout = 5.0f;

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    static constexpr float FadeSpeed = 5.0f; // a fade takes 0.2 s
    static constexpr float ClickDebounce = 0.1f;
    void BeginOpen();
    void BeginClose();
    void UpdateVideoControls(float dt);
    void ShowControls(bool show);
    void ShowPlayButtons(bool show);
    void HideVideoPanel();
    void ShowReplayButtons(bool show);
    void PulseRing();
    void StopDescriptionSound();
    void EndVideo();
    // Whether the player's source is the popup's own clip.
    bool OwnsPlayerSource() const;
    // Opens the panel on the popup's own clip; false (logged) without one.
    bool OpenVideoPanel();
    engine::Routine VideoEndCheck(uint64_t generation);

    // Bumped whenever the clip changes or ends, so an older check gives up.
    uint64_t videoGeneration_ { 0 };
    engine::ScopedConnection prepareConnection_;
    engine::ScopedConnection errorConnection_;
};
