/*
 * Keeps a chosen index within the options, mirrors it in a caption and builds a temporary pop-up
 * list to change it. A click toggles between Show and Hide; a row's click closes the list and then
 * goes through the same setter as outside callers. The pop-up objects hang from the root canvas,
 * so this component tracks them by handle and has to remove them itself.
 */
#include "engine/ui/Dropdown.h"

#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine::ui {

void Dropdown::Awake()
{
    Selectable::Awake();
    RefreshShownValue();
}

void Dropdown::OnDisable()
{
    Selectable::OnDisable();
    // The list and blocker are not children of this object, so disabling it would otherwise leave
    // them on screen.
    Hide();
}

void Dropdown::SetValue(int index) { Set(index, true); }
void Dropdown::SetValueWithoutNotify(int index) { Set(index, false); }

void Dropdown::Set(int index, bool notify)
{
    if (options.empty()) {
        index = 0;
    } else {
        index = std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    }
    // An unchanged index raises no event, but the caption is still rewritten because the option
    // texts may have changed.
    if (index == value_) {
        RefreshShownValue();
        return;
    }
    value_ = index;
    RefreshShownValue();
    if (notify) {
        // Comes last because a listener may destroy this drop-down; no member may be touched after
        // it.
        onValueChanged.Invoke(value_);
    }
}

void Dropdown::RefreshShownValue()
{
    if (auto* t = captionText.Get()) {
        t->text = (value_ >= 0 && value_ < static_cast<int>(options.size())) ? options[value_].text : std::string();
    }
}

void Dropdown::OnPointerClick(PointerEventData&)
{
    if (IsActiveAndEnabled() && IsInteractable()) {
        IsExpanded() ? Hide() : Show();
    }
}

void Dropdown::Show()
{
    if (IsExpanded() || options.empty()) {
        return;
    }
    auto* canvas = Owner().GetComponentInParent<Canvas>();
    auto* own = Owner().GetComponent<RectTransform>();
    if (!canvas || !own) {
        return;
    }
    auto& canvasObject = canvas->RootCanvas().Owner();
    auto& canvasRect = canvas->RootCanvas().GetRectTransform();

    // Created before the list, so as the earlier sibling it lies below the list and catches the
    // taps that miss it.
    auto& blocker = RectTransform::Create(canvasObject, "Blocker");
    blocker.StretchToParent();
    blocker.Owner().AddComponent<Image>().color = Clear; // invisible, still hit
    blocker.Owner().AddComponent<Button>().onClick.Add(this, [this] { Hide(); });
    blocker_ = &blocker.Owner();

    // The list hangs under the drop-down, as wide as it.
    auto corners = own->GetWorldCorners();
    Vec2 bottomLeft = canvasRect.WorldToLocal(corners[0]);
    Vec2 bottomRight = canvasRect.WorldToLocal(corners[3]);
    auto& list = RectTransform::Create(canvasObject, "Dropdown List");
    // A top-left pivot makes the list grow down and to the right from the drop-down's bottom-left
    // corner.
    list.SetPivot({ 0.0f, 1.0f });
    list.SetAnchors({ 0.5f, 0.5f }, { 0.5f, 0.5f });
    list.SetSizeDelta({ bottomRight.x - bottomLeft.x, itemHeight * static_cast<float>(options.size()) });
    list.SetAnchoredPosition(bottomLeft);
    list.Owner().AddComponent<Image>().color = listColor;
    list_ = &list.Owner();

    float fontSize = itemFontSize;
    std::string font;
    if (auto* caption = captionText.Get()) {
        font = caption->fontAsset;
    }
    for (size_t i = 0; i < options.size(); ++i) {
        auto& item = RectTransform::Create(list.Owner(), "Item " + std::to_string(i));
        item.SetAnchors({ 0.0f, 1.0f }, { 1.0f, 1.0f });
        item.SetPivot({ 0.5f, 1.0f });
        item.SetSizeDelta({ 0.0f, itemHeight });
        // Rows stack downwards from the list's top edge: with a height of 60, row 2 starts at
        // -120.
        item.SetAnchoredPosition({ 0.0f, -itemHeight * static_cast<float>(i) });
        auto& bg = item.Owner().AddComponent<Image>();
        bg.color = static_cast<int>(i) == value_ ? Color { 0.85f, 0.9f, 1.0f, 1.0f } : listColor;
        int index = static_cast<int>(i);
        item.Owner().AddComponent<Button>().onClick.Add(this, [this, index] {
            // Closing comes first, since SetValue may run a listener that destroys the drop-down.
            Hide();
            SetValue(index);
        });
        auto& label = RectTransform::Create(item.Owner(), "Label");
        label.StretchToParent({ 16.0f, 0.0f, 16.0f, 0.0f });
        auto& text = label.Owner().AddComponent<Text>();
        text.text = options[i].text;
        text.fontAsset = font;
        text.fontSize = fontSize;
        text.color = itemTextColor;
        text.alignment = TextAnchor::MiddleLeft;
        text.enableWordWrapping = false;
        text.raycastTarget = false;
    }
}

void Dropdown::Hide()
{
    if (auto* l = list_.Get()) {
        GetWorld().Destroy(*l);
    }
    if (auto* b = blocker_.Get()) {
        GetWorld().Destroy(*b);
    }
    // Dropping the handles makes IsExpanded false at once, and a repeated Hide finds nothing to
    // do.
    list_.Reset();
    blocker_.Reset();
}

}
