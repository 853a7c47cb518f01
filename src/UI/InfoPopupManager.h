#pragma once

#include "UI/ClickableItem.h"

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiTypes.h"

#include <functional>
#include <optional>
#include <string>

namespace engine {
class SceneObject;
namespace ui {
class CanvasGroup;
class Image;
class Text;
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

    // The address the popup's video plays, set by SetVideo.
    std::string videoAddress;

    // Visibility.
    float appearCoef { 0.0f };
    bool mustOpen { false };
    bool mustClose { false };

protected:
    void Start() override;
    void LateUpdate() override;
    void OnDisable() override;

private:
    static constexpr float FadeSpeed = 5.0f; // a fade takes 0.2 s
    static constexpr float ClickDebounce = 0.1f;
    void BeginOpen();
    void BeginClose();
};
