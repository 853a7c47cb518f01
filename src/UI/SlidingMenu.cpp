/*
 * Slides a drawer of buttons along its axis, a step per frame, in routines that wait for the end
 * of each frame. InitSize works out the length and resting place from the screen, the canvas scale
 * and the active buttons; the animations then read currentLength and currentMargin. SwitchMenu,
 * OpenMenu, CloseMenu and OpenFromSubMenu pass their animation through StartAnimation, which stops
 * the one before. The sub-menu pair moves only the other axis, so the open position is kept.
 */
#include "UI/SlidingMenu.h"

#include "UI/MenuButton.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

using engine::Vec2;
using engine::ui::RectTransform;

float SlidingMenu::GetScale(int width, int height, float referenceWidth, float referenceHeight, float match)
{
    // A weighted geometric mean of the two ratios: with match 0.5, a 2160 x 1920 screen against a
    // 1080 x 1920 reference gives sqrt(2) x sqrt(1), about 1.41.
    return std::pow(static_cast<float>(width) / referenceWidth, 1.0f - match) * std::pow(static_cast<float>(height) / referenceHeight, match);
}

void SlidingMenu::SetRefRectTransform(RectTransform* value)
{
    _refRectTransform = value;
    // The animations move rect, so it follows at once. Null clears both, and InitSize then falls
    // back to the menu's own RectTransform.
    rect = value;
}

RectTransform* SlidingMenu::OwnRect() const
{
    return _refRectTransform ? _refRectTransform.Get() : GetComponent<RectTransform>();
}

float SlidingMenu::CanvasScale() const
{
    auto* scaler = Owner().GetComponentInParent<engine::ui::CanvasScaler>();
    if (!scaler) {
        return 1.0f;
    }
    const Vec2 screen = engine::ScreenSize::Of(GetWorld()).size;
    return GetScale(static_cast<int>(screen.x), static_cast<int>(screen.y), scaler->referenceResolution.x, scaler->referenceResolution.y, 0.5f);
}

float SlidingMenu::ScreenLength() const
{
    const Vec2 screen = engine::ScreenSize::Of(GetWorld()).size;
    return menuAxis == Y ? screen.y : screen.x;
}

float SlidingMenu::AxisPosition() const
{
    return rect ? rect->AnchoredPosition()[menuAxis] : 0.0f;
}

void SlidingMenu::SetAxisPosition(float value)
{
    if (auto* r = rect.Get()) {
        Vec2 p = r->AnchoredPosition();
        p[menuAxis] = value;
        r->SetAnchoredPosition(p);
    }
}

void SlidingMenu::SetBackdrop(float alpha, bool hits)
{
    if (auto* group = bg.Get()) {
        group->alpha = alpha;
        group->blocksRaycasts = hits;
    }
}

void SlidingMenu::ShowLabel(size_t index, bool show)
{
    if (auto* button = buttons[index].Get()) {
        button->DisplayText(show);
    }
}

void SlidingMenu::Highlight(size_t index)
{
    if (auto* button = buttons[index].Get()) {
        button->HighlightButton();
    }
}

void SlidingMenu::ShowAllLabels()
{
    for (size_t i = 0; i < buttons.size(); ++i) {
        ShowLabel(i, true);
    }
}

void SlidingMenu::StartAnimation(engine::Routine routine)
{
    // Two animations at once would both move the drawer and the backdrop, so the earlier one is
    // stopped wherever it had got to.
    StopRoutine(animationRoutine);
    animationRoutine = StartRoutine(std::move(routine));
}

// Lifecycle.

void SlidingMenu::Awake()
{
    if (!activated) {
        return;
    }
    lastScreenOrientation = engine::ScreenSize::Of(GetWorld()).Orientation();
    rect = OwnRect();
    if (auto* container = mainContainer.Get()) {
        container->SetActive(false);
    }
    SetBackdrop(0.0f, false);
}

void SlidingMenu::OnEnable()
{
    if (auto* own = GetComponent<RectTransform>()) {
        sizeConnection_ = own->sizeChanged.Add(this, [this](RectTransform&) {
            if (activated) {
                Invoke("InitSize", RectSizeChangeDelay(), [this] { InitSize(); });
            }
        });
    }
}

void SlidingMenu::OnDisable()
{
    sizeConnection_.Disconnect();
}

void SlidingMenu::Start()
{
    if (!activated) {
        return;
    }
    if (auto* separator = line.Get()) {
        separator->SetActive(false);
    }
    SetAxisPosition(0.0f);
    InitSize();
}

void SlidingMenu::Update()
{
    if (!activated) {
        return;
    }
    const engine::ScreenOrientation now = engine::ScreenSize::Of(GetWorld()).Orientation();
    if (now != lastScreenOrientation) {
        Invoke("InitSize", 0.2f, [this] { InitSize(); });
        // Stored at once, so one turn of the screen schedules one InitSize, not one per frame
        // during the delay.
        lastScreenOrientation = now;
    }
}

// Size.

void SlidingMenu::InitSize()
{
    // With recalculateSize off, the length, mask and position set elsewhere are kept.
    // isComputeSize turns away a call made while this one is still working.
    if (isComputeSize || !activated || !recalculateSize) {
        return;
    }
    isComputeSize = true;
    if (!rect) {
        rect = OwnRect();
    }
    const auto shown = std::count_if(buttons.begin(), buttons.end(), [](const engine::Ref<MenuButton>& b) { return b && b->Owner().ActiveSelf(); });
    const float scale = CanvasScale();
    const float step = buttonWidth + spacing;

    currentLength = ScreenLength() / scale;
    if (hasOpenCloseButtonOutside) {
        currentLength -= iconWidth + spacing;
    }
    // 50 screen pixels in canvas units. A closed drawer rests at half of it: at scale 2 the margin
    // is 25 and the closed position 12.5.
    currentMargin = 50.0f / scale;

    // Four buttons of 150 with spacing 50 and no sizeOffset need 800, or 1000 with the extra step
    // added below. If only 900 is available for those 1000, the length stays 900 and the mask goes
    // on.
    float needed = step * static_cast<float>(shown) + sizeOffset;
    if (!hasOpenCloseButtonOutside) {
        needed += step;
    }
    // The buttons scroll inside the drawer only when they do not fit.
    const bool fits = currentLength > needed;
    if (fits) {
        currentLength = needed;
    }
    if (auto* mask = mask2DForScrolling.Get()) {
        mask->SetEnabled(!fits);
    }

    if (auto* r = rect.Get()) {
        Vec2 size = r->SizeDelta();
        size[menuAxis] = currentLength;
        r->SetSizeDelta(size);
    }
    if (isOpen) {
        currentLength = std::min(currentLength, ScreenLength() / scale);
        SetAxisPosition(menuAxis == X ? -currentLength : currentLength);
    } else {
        SetAxisPosition(currentMargin * 0.5f);
    }
    isComputeSize = false;
}

// Opening and closing.

void SlidingMenu::SwitchMenu()
{
    if (!activated) {
        return;
    }
    cancelClose = false;
    const bool wasOpen = isOpen;
    isOpen = !isOpen;
    if (wasOpen) {
        onMenuClose.Invoke();
        StartAnimation(CloseAnimationRoutine());
    } else {
        onMenuOpen.Invoke();
        // CloseMenuRoutine may have switched the menu's object off, so it is shown again before
        // the opening routine starts on it.
        if (!Owner().ActiveSelf()) {
            Owner().SetActive(true);
        }
        StartAnimation(OpenAnimationRoutine());
    }
}

void SlidingMenu::OpenMenu()
{
    onMenuOpen.Invoke();
    // The event goes out even when the container is already shown; only a hidden container starts
    // the routine, so the slide is not replayed.
    if (mainContainer && !mainContainer->ActiveSelf()) {
        StartRoutine(OpenMenuRoutine());
    }
}

void SlidingMenu::CloseMenu()
{
    onMenuClose.Invoke();
    if (mainContainer && mainContainer->ActiveInHierarchy()) {
        StartRoutine(CloseMenuRoutine());
    }
}

engine::Routine SlidingMenu::OpenMenuRoutine()
{
    StartAnimation(OpenAnimationRoutine());
    co_await engine::Seconds { 1.0f };
    isOpen = true;
    // Tells a CloseMenuRoutine still in its wait to leave the object active; the flag stays set
    // until such a routine ends or SwitchMenu clears it.
    cancelClose = true;
}

engine::Routine SlidingMenu::CloseMenuRoutine()
{
    StartAnimation(CloseAnimationRoutine());
    co_await engine::Seconds { 1.0f };
    // An OpenMenu that ended meanwhile keeps the menu's object shown.
    if (hasOpenCloseButtonOutside && !cancelClose) {
        Owner().SetActive(false);
    }
    isOpen = false;
    cancelClose = false;
}

void SlidingMenu::OpenFromSubMenu()
{
    StartAnimation(OpenFromSubMenuAnimationRoutine());
}

void SlidingMenu::ResetMenuPos()
{
    // Must come before InitSize, which would otherwise place the drawer at its open position.
    isOpen = false;
    if (auto* r = rect.Get()) {
        // Zeroes the other axis as well, which InitSize leaves alone, so a drawer slid away for a
        // sub-menu comes back in line.
        r->SetAnchoredPosition(menuAxis == X ? Vec2(currentMargin * 0.5f, 0.0f) : Vec2(0.0f, currentMargin * 0.5f));
    }
    if (auto* icon = openCloseIcon.Get()) {
        icon->GetTransform().SetLocalRotation(engine::Math::Identity());
    }
    SetBackdrop(0.0f, false);
    if (auto* container = mainContainer.Get()) {
        container->SetActive(false);
    }
    ShowAllLabels();
    InitSize();
}

// Animations. Each moves the drawer by slidingSpeed * frame time per frame
// and, while it travels, reveals or hides one label every time it has
// covered the length of one button.

engine::Routine SlidingMenu::OpenAnimationRoutine()
{
    if (auto* container = mainContainer.Get()) {
        container->SetActive(true);
    }
    const size_t n = buttons.size();
    if (n > 0) {
        Highlight(0);
    }
    size_t k = 1;
    float h = 0.0f;
    const float length = std::min(currentLength, ScreenLength() / CanvasScale());
    const float offset = positionOffset ? positionOffset->AnchoredPosition().y : 0.0f;
    const float end = menuAxis == X ? -length : length + offset;
    float e = 0.0f;
    auto& time = GetWorld().GetTime();
    while (menuAxis == X ? AxisPosition() > end : AxisPosition() < end) {
        e += time.deltaTime();
        const float step = time.deltaTime() * slidingSpeed;
        // With currentLength 800 and four buttons, a label is due after each 200 of travel, about
        // every 0.2 s at slidingSpeed 1000. Any travel beyond the 200 is dropped when h returns to
        // 0.
        h += step;
        // A drawer without buttons has no label to reveal.
        if (n > 0 && h > currentLength / static_cast<float>(n)) {
            if (k < n) {
                ShowLabel(k, true);
                Highlight(k);
            }
            h = 0.0f;
            ++k;
        }
        // e is in seconds, so the fade takes 1 s at any slidingSpeed. The raycast flag is passed
        // back unchanged; the backdrop is set to catch input only when the travel is over.
        SetBackdrop(e, bg && bg->blocksRaycasts);
        if (menuAxis == X) {
            SetAxisPosition(AxisPosition() - step);
        } else {
            SetAxisPosition(AxisPosition() + step);
            // A Y drawer is held at its end within the frame that passes it; an X drawer gets its
            // exact end after the loop.
            if (AxisPosition() > end && rect) {
                rect->SetAnchoredPosition({ 0.0f, end });
            }
        }
        co_await engine::EndOfFrame {};
    }
    SetBackdrop(1.0f, true);
    if (auto* r = rect.Get()) {
        r->SetAnchoredPosition(menuAxis == X ? Vec2(end, r->AnchoredPosition().y) : Vec2(0.0f, end));
    }
    ShowAllLabels();
}

engine::Routine SlidingMenu::CloseAnimationRoutine()
{
    const size_t n = buttons.size();
    if (n > 0) {
        Highlight(n - 1);
    }
    // The labels of the first and of the last button stay.
    long k = static_cast<long>(n) - 2;
    float h = 0.0f;
    float e = 0.0f;
    const float closed = currentMargin * 0.5f;
    auto& time = GetWorld().GetTime();
    // An X drawer travels up to its resting place, a Y drawer down to 0; both are then set exactly
    // on the resting place.
    while (menuAxis == X ? AxisPosition() < closed : AxisPosition() > 0.0f) {
        e += time.deltaTime();
        const float step = time.deltaTime() * slidingSpeed;
        h += step;
        if (n > 0 && h > currentLength / static_cast<float>(n)) {
            // With four buttons k goes 2, 1, 0, so labels 2 and 1 are hidden. It is signed because
            // a single button starts it at -1 and further travel can take it lower.
            if (k > 0 && k < static_cast<long>(n)) {
                ShowLabel(static_cast<size_t>(k), false);
                Highlight(static_cast<size_t>(k));
            }
            h = 0.0f;
            --k;
        }
        SetBackdrop(1.0f - e, bg && bg->blocksRaycasts);
        SetAxisPosition(menuAxis == X ? AxisPosition() + step : AxisPosition() - step);
        co_await engine::EndOfFrame {};
    }
    SetBackdrop(0.0f, false);
    SetAxisPosition(closed);
    if (auto* container = mainContainer.Get()) {
        container->SetActive(false);
    }
}

// The drawer slides across its own axis, at a third of its speed: an X
// drawer goes down out of sight, a Y drawer goes right.
engine::Routine SlidingMenu::CloseToSubMenuAnimationRoutine()
{
    for (size_t i = 0; i < buttons.size(); ++i) {
        ShowLabel(i, false);
        Highlight(i);
    }
    const int cross = 1 - menuAxis;
    // The drawer moves by its own size across: an X drawer 150 high ends at y = -150, after 0.5 s
    // at slidingSpeed 900. isOpen and the place along the main axis stay as they are.
    const float end = rect ? (menuAxis == X ? -rect->Size().y : rect->Size().x) : 0.0f;
    float e = 0.0f;
    auto& time = GetWorld().GetTime();
    auto position = [this, cross] { return rect ? rect->AnchoredPosition()[cross] : 0.0f; };
    while (rect && (menuAxis == X ? position() > end : position() < end)) {
        e += time.deltaTime();
        SetBackdrop(1.0f - e, bg && bg->blocksRaycasts);
        Vec2 p = rect->AnchoredPosition();
        p[cross] += (menuAxis == X ? -1.0f : 1.0f) * time.deltaTime() * slidingSpeed / 3.0f;
        rect->SetAnchoredPosition(p);
        co_await engine::EndOfFrame {};
    }
    SetBackdrop(0.0f, false);
    if (auto* r = rect.Get()) {
        Vec2 p = r->AnchoredPosition();
        p[cross] = end;
        r->SetAnchoredPosition(p);
    }
    if (auto* container = mainContainer.Get()) {
        container->SetActive(false);
    }
}

engine::Routine SlidingMenu::OpenFromSubMenuAnimationRoutine()
{
    if (auto* container = mainContainer.Get()) {
        container->SetActive(true);
    }
    for (size_t i = 0; i < buttons.size(); ++i) {
        Highlight(i);
    }
    const int cross = 1 - menuAxis;
    float e = 0.0f;
    auto& time = GetWorld().GetTime();
    auto position = [this, cross] { return rect ? rect->AnchoredPosition()[cross] : 0.0f; };
    // Starts from wherever the drawer stands, so a slide away that was cut short is reversed from
    // there; at 0 already, the loop is skipped.
    while (rect && (menuAxis == X ? position() < 0.0f : position() > 0.0f)) {
        e += time.deltaTime();
        SetBackdrop(e, bg && bg->blocksRaycasts);
        Vec2 p = rect->AnchoredPosition();
        p[cross] += (menuAxis == X ? 1.0f : -1.0f) * time.deltaTime() * slidingSpeed / 3.0f;
        rect->SetAnchoredPosition(p);
        co_await engine::EndOfFrame {};
    }
    SetBackdrop(1.0f, true);
    if (auto* r = rect.Get()) {
        Vec2 p = r->AnchoredPosition();
        p[cross] = 0.0f;
        r->SetAnchoredPosition(p);
    }
    ShowAllLabels();
}
