/*
 * Runs a wheel of items under rotationParent, turned about z so that the chosen item comes to the
 * selection angle. Clicks, the layout pass and the end of a drag go through SelectItem, which
 * starts Magnet to turn the wheel. The main opacity group shows the menu as a whole, while the
 * icon group fades with opening and closing; displayRoutine holds the current fade of either.
 * OnDrag leaves its last step in lastDiffPosition for Inertia, which coasts and then selects the
 * nearest button.
 */
#include "UI/RadialMenu.h"

#include "UI/MenuFade.h"
#include "UI/RadialMenuButton.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const engine::Vec3 WheelAxis { 0.0f, 0.0f, 1.0f };

}

// Angles.

float RadialMenu::CastAngleTo180(float angle)
{
    // Maps the upper half turn to negative angles: 270 becomes -90, while 180 stays as it is.
    return angle > 180.0f ? angle - 360.0f : angle;
}

float RadialMenu::LocalAngle(const engine::SceneObject& object)
{
    return object.GetTransform().LocalEulerAngles().z;
}

float RadialMenu::WorldAngle(const engine::SceneObject& object)
{
    return object.GetTransform().EulerAngles().z;
}

float RadialMenu::SelectionAngle() const
{
    // Straight up, at 90 degrees, when the menu itself is not rotated.
    return 90.0f + LocalAngle(Owner());
}

void RadialMenu::SetRotation(float angle)
{
    if (auto* wheel = rotationParent.Get()) {
        wheel->GetTransform().SetLocalRotation(engine::Math::AngleAxis(angle, WheelAxis));
    }
}

// Lifecycle.

void RadialMenu::Awake()
{
    TakeMainGroup();
    if (auto* icons = iconsCanvasGroup.Get()) {
        // The menu starts closed; an alpha of 0 is also what the first opening needs, as the fade
        // in only starts from there.
        icons->alpha = 0.0f;
        icons->blocksRaycasts = false;
    }
    SetOpenButtons(false);
    // Buttons assigned beforehand win; only an empty list is filled from the children, in the
    // order they are found.
    if (buttons.empty() && itemsParent) {
        for (auto* button : itemsParent->GetComponentsInChildren<RadialMenuButton>()) {
            buttons.emplace_back(button);
        }
    }
    if (auto* area = dragArea.Get()) {
        area->SetEnabled(false);
    }
}

void RadialMenu::OnEnable()
{
    // A switch cut short before its last step would leave the flag set, and Open and Close would
    // then return at once for good.
    isSwitchingState = false;
}

void RadialMenu::Start()
{
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (auto* entry = buttons[i].Get(); entry && entry->button) {
            // The click handler asks for no press at the end of the turn, so a button pressed by
            // Magnet does not press itself again.
            entry->button->onClick.Add(this, [this, i] { SelectItem(static_cast<int>(i), false, false); });
        }
    }
    ReorganizeItems();
}

// Items.

RadialMenuButton* RadialMenu::AddItem(const SnapMenuElement& elt)
{
    if (!iconTemplate || !itemsParent) {
        engine::Log::Error("[RadialMenu] AddItem needs an icon template and an items parent - " + Owner().Name());
        return nullptr;
    }
    auto* entry = iconTemplate(*itemsParent).GetComponent<RadialMenuButton>();
    if (!entry) {
        engine::Log::Error("[RadialMenu] The icon template has no RadialMenuButton - " + Owner().Name());
        return nullptr;
    }
    entry->UpdateUI(elt);
    // Taken before the button is appended, so it is the position the new entry will have in
    // `buttons`.
    const int index = static_cast<int>(buttons.size());
    if (auto* button = entry->button.Get()) {
        // Copied for the handler, which runs long after the reference to the element may have
        // ended.
        auto clicks = elt.clickEvent;
        button->onClick.Add(this, [this, clicks, index] {
            if (clicks) {
                clicks->Invoke();
            }
            SelectItem(index, false, false);
        });
    }
    // The new entry gets no angle here; ReorganizeItems must run afterwards to place it on the
    // wheel.
    buttons.emplace_back(entry);
    return entry;
}

// Pass 1: spread the active items from minAngle, a gap apart, with
// separatorAngle on either side of each separator. Pass 2: select the
// middle one at once.
void RadialMenu::ReorganizeItems()
{
    std::vector<RadialMenuItem*> items;
    if (itemsParent) {
        for (auto* item : itemsParent->GetComponentsInChildren<RadialMenuItem>()) {
            // The search can return the parent itself, which is not an item and must not be
            // turned.
            if (&item->Owner() != itemsParent.Get()) {
                items.push_back(item);
            }
        }
    }
    const auto isSeparator = [](RadialMenuItem* item) { return dynamic_cast<RadialMenuSeparator*>(item) != nullptr; };
    const int n = static_cast<int>(items.size());
    const int s = static_cast<int>(std::count_if(items.begin(), items.end(), isSeparator));
    // With angles from 0 to 120, a separatorAngle of 5 and 6 items of which one is a separator,
    // the gap is (120 + 5) / 5 = 25. Without buttons the default avoids a division by zero.
    float gap = n > s ? (maxAngle - minAngle + separatorAngle * static_cast<float>(s)) / static_cast<float>(n - s) : defaultAngle;
    // Few items would sit far apart: two over 180 degrees would get a gap of 90, so the default is
    // used instead.
    if (gap > 60.0f) {
        gap = defaultAngle;
    }
    float a = minAngle;
    for (int i = 0; i < n; ++i) {
        auto& object = items[static_cast<size_t>(i)]->Owner();
        object.GetTransform().SetLocalRotation(engine::Math::AngleAxis(CastAngleTo180(a), WheelAxis));
        if (auto* first = object.Child(0)) {
            if (auto* rect = first->GetComponent<engine::ui::RectTransform>()) {
                // The item is only rotated; its first child is pushed out along the item's own x
                // axis, which puts the children on a circle.
                rect->SetAnchoredPosition({ width, rect->AnchoredPosition().y });
            }
        }
        // The step after the first item is a full gap whatever follows it; later steps are full
        // only between two buttons.
        if (i == 0) {
            a += gap;
        } else if (i < n - 1) {
            const bool button = !isSeparator(items[static_cast<size_t>(i)]);
            a += button && !isSeparator(items[static_cast<size_t>(i + 1)]) ? gap : separatorAngle;
        } else {
            a += separatorAngle;
        }
    }
    // Halves round to the even number in the default rounding mode: 5 items select index 2, 7
    // select index 4. With no buttons SelectItem ignores the call.
    SelectItem(static_cast<int>(std::nearbyint(static_cast<float>(n) / 2.0f)), true, false);
}

// Showing.

void RadialMenu::TakeMainGroup()
{
    if (!mainCanvasGroup) {
        mainCanvasGroup = GetComponent<engine::ui::CanvasGroup>();
    }
}

void RadialMenu::LogDisplay(bool display) const
{
    engine::Log::Info(std::string("[RadialMenu] Display : ") + (display ? "True" : "False") + " - " + Owner().Name());
}

void RadialMenu::Display(bool display)
{
    if (display) {
        // Activated before the test below, since the fade is only started on an object active in
        // the hierarchy.
        Owner().SetActive(true);
    }
    TakeMainGroup();
    // Two fades running at once would both write the same alpha, so the earlier one is stopped
    // first.
    StopRoutine(displayRoutine);
    LogDisplay(display);
    if (Owner().ActiveInHierarchy()) {
        displayRoutine = StartRoutine(FadeMenuGroup(GetWorld(), mainCanvasGroup, display, displayRoutine));
    }
}

void RadialMenu::DisplayInstantaneous(bool display)
{
    TakeMainGroup();
    StopRoutine(displayRoutine);
    LogDisplay(display);
    SetMenuGroup(mainCanvasGroup.Get(), display);
}

bool RadialMenu::IsDisplayed() const
{
    // The method is const and may run before the group was taken, so it looks the group up without
    // storing it.
    auto* group = mainCanvasGroup ? mainCanvasGroup.Get() : GetComponent<engine::ui::CanvasGroup>();
    // The fade sets this flag at its end, so a menu fading in does not count as displayed yet, and
    // one fading out still does.
    return group && group->blocksRaycasts;
}

bool RadialMenu::IsOpen() const
{
    // The close button is switched on only when an opening is done, so its own flag serves as the
    // open state; without that button, being displayed counts as open.
    return closeButton ? closeButton->Owner().ActiveSelf() : IsDisplayed();
}

// Opening: the whole menu shows at once, its items fade in behind it.

void RadialMenu::SetOpenButtons(bool open)
{
    if (auto* b = closeButton.Get()) {
        b->Owner().SetActive(open);
    }
    if (auto* b = openButton.Get()) {
        b->Owner().SetActive(!open);
    }
}

// What shows only while the menu is open: the backdrop, the drag area, the indicator and the close button.
void RadialMenu::SetOpenParts(bool open)
{
    if (auto* backdrop = bg.Get()) {
        backdrop->SetActive(open);
    }
    if (auto* area = dragArea.Get()) {
        area->SetEnabled(open);
    }
    if (auto* mark = indicator.Get()) {
        mark->SetActive(open);
    }
    SetOpenButtons(open);
}

void RadialMenu::Open()
{
    if (isSwitchingState) {
        return;
    }
    StopRoutine(displayRoutine);
    engine::Log::Info("[RadialMenu] Open - " + Owner().Name());
    TakeMainGroup();
    SetMenuGroup(mainCanvasGroup.Get(), true);
    if (Owner().ActiveInHierarchy()) {
        StartRoutine(OpenClose(true));
    }
}

void RadialMenu::Close()
{
    if (isSwitchingState) {
        return;
    }
    StopRoutine(displayRoutine);
    engine::Log::Info("[RadialMenu] Close - " + Owner().Name());
    // Closing leaves the menu itself fully shown and taking hits; only the icon group fades out.
    SetMenuGroup(mainCanvasGroup.Get(), true);
    if (Owner().ActiveInHierarchy()) {
        StartRoutine(OpenClose(false));
    }
}

engine::Routine RadialMenu::OpenClose(bool open)
{
    if (!iconsCanvasGroup && itemsParent) {
        iconsCanvasGroup = itemsParent->GetComponent<engine::ui::CanvasGroup>();
    }
    auto* icons = iconsCanvasGroup.Get();
    // Already there (or on the way): only the buttons follow.
    if (!icons || (open && icons->alpha > 0.0f) || (!open && icons->alpha < 1.0f)) {
        SetOpenButtons(open);
        co_return;
    }
    isSwitchingState = true;
    displayRoutine = StartRoutine(FadeMenuGroup(GetWorld(), iconsCanvasGroup, open, displayRoutine));
    // The fade resets this handle when it ends. Until then the open parts keep their state, so the
    // backdrop comes after the icons have faded in and goes after they have faded out.
    while (displayRoutine.IsRunning()) {
        co_await engine::NextFrame {};
    }
    SetOpenParts(open);
    isSwitchingState = false;
}

void RadialMenu::CloseImmediatly()
{
    engine::Log::Info("[RadialMenu] Close Immedaitly - " + Owner().Name());
    if (auto* icons = iconsCanvasGroup.Get()) {
        // Set directly without a routine, so this also works on an inactive menu, where Close
        // would not start its fade.
        icons->alpha = 0.0f;
        icons->blocksRaycasts = false;
    }
    SetOpenParts(false);
}

// Selection.

void RadialMenu::SelectItem(int itemId, bool instant, bool activateClick)
{
    // Out-of-range indices are dropped quietly; Inertia relies on this when it passes -1 for no
    // button found.
    if (itemId < 0 || itemId >= static_cast<int>(buttons.size())) {
        return;
    }
    engine::Log::Info("Select Item " + std::to_string(itemId) + " in menu " + Owner().Name());
    StartRoutine(Magnet(itemId, instant, activateClick));
}

engine::Routine RadialMenu::Magnet(int itemId, bool instant, bool activateClick)
{
    // A copy, not a reference into `buttons`: the list may grow and move its entries during the
    // waits below.
    auto entry = buttons[static_cast<size_t>(itemId)];
    if (!entry || !rotationParent) {
        co_return;
    }
    // The turn still missing: with the menu unrotated, an item at 60 degrees needs 30 more to
    // reach 90.
    const float turn = LocalAngle(Owner()) + 90.0f - WorldAngle(entry->Owner());
    const engine::Quat start = rotationParent->GetTransform().LocalRotation();
    const engine::Quat target = start * engine::Math::AngleAxis(turn, WheelAxis);
    if (instant) {
        co_await engine::EndOfFrame {};
    } else {
        for (float t = 0.0f; t < 1.0f; t += GetWorld().GetTime().deltaTime() * magnetSpeed) {
            if (!rotationParent) {
                co_return;
            }
            // Blends from the fixed start rather than the current rotation, so the turn takes 1 /
            // magnetSpeed seconds at any frame rate.
            rotationParent->GetTransform().SetLocalRotation(engine::Math::Nlerp(start, target, t));
            co_await engine::EndOfFrame {};
        }
    }
    if (!rotationParent) {
        co_return;
    }
    // The loop ends without showing t = 1, so the exact target is set here.
    rotationParent->GetTransform().SetLocalRotation(target);
    inertiaRoutine.Reset();
    if (activateClick && !clikToAction && entry && entry->button) {
        entry->button->Press();
    }
}

// Drags.

void RadialMenu::OnBeginDrag(engine::ui::PointerEventData& data)
{
    if (!Owner().GetComponentInParent<engine::ui::Canvas>()) {
        return;
    }
    StopRoutine(inertiaRoutine);
    initDragPos = data.position;
    // The whole drag is measured from this angle and the start position, so no error builds up
    // from step to step.
    initRotation = rotationParent ? LocalAngle(*rotationParent) : 0.0f;
}

// The wheel follows the finger across the screen: sideways when the
// device is upright, up and down when it lies on its side.
void RadialMenu::OnDrag(engine::ui::PointerEventData& data)
{
    const int axis = engine::ScreenSize::Of(GetWorld()).IsLandscape() ? 1 : 0;
    // Five units of pointer travel turn the wheel by one degree: going from 400 to 300 with a
    // start angle of 10 gives 20 + 10 = 30.
    const float angle = (initDragPos[axis] - data.position[axis]) / 5.0f + initRotation;
    SetRotation(angle);
    if (clampAngle && (angle < minClampAngle || angle > maxClampAngle)) {
        const float bound = angle < minClampAngle ? minClampAngle : maxClampAngle;
        SetRotation(bound);
        engine::Log::Info("Clamp to " + std::to_string(bound));
    }
    // The travel of the latest step alone, with the same sign as the turn, so Inertia carries on
    // in the direction of the drag.
    lastDiffPosition = lastDragPos[axis] - data.position[axis];
    lastDragPos = data.position;
}

void RadialMenu::OnEndDrag(engine::ui::PointerEventData& /*data*/)
{
    StopRoutine(inertiaRoutine);
    inertiaRoutine = StartRoutine(Inertia());
}

engine::Routine RadialMenu::Inertia()
{
    float v = lastDiffPosition;
    // A slow release, with a last step of 0.5 or less, skips the coasting and goes straight to
    // settling on a button.
    while (std::abs(v) > 0.5f && rotationParent) {
        const float before = LocalAngle(*rotationParent);
        auto& wheel = rotationParent->GetTransform();
        wheel.SetLocalRotation(wheel.LocalRotation() * engine::Math::AngleAxis(v * inertiaFactor, WheelAxis));
        const float after = before + v * inertiaFactor;
        if (clampAngle && (after < minClampAngle || after > maxClampAngle)) {
            SetRotation(after < minClampAngle ? minClampAngle : maxClampAngle);
        }
        // The slowdown is per frame, not per second: unless a button stops it, a start of 10 drops
        // below 0.5 after 59 turns.
        v *= 0.95f;
        const bool nearTop = std::any_of(buttons.begin(), buttons.end(),
            [](const engine::Ref<RadialMenuButton>& b) { return b && std::abs(WorldAngle(b->Owner()) - 90.0f) < 2.0f; });
        // Coasting ends early as soon as a button is within 2 degrees of the top, leaving only a
        // small turn for the settling.
        if (nearTop) {
            break;
        }
        co_await engine::EndOfFrame {};
    }
    inertiaRoutine.Reset();

    // Settle on the button nearest the selection angle (the first of a tie).
    const float a = LocalAngle(Owner());
    int nearest = -1;
    float best = std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < buttons.size(); ++i) {
        auto* entry = buttons[i].Get();
        // Inactive buttons cannot be seen on the wheel, so they are not candidates.
        if (!entry || !entry->Owner().ActiveInHierarchy()) {
            continue;
        }
        const float distance = std::abs(a + 90.0f - WorldAngle(entry->Owner()));
        if (distance < best) {
            best = distance;
            nearest = static_cast<int>(i);
        }
    }
    // If no button is active the index is still -1 and the wheel stays where it stopped.
    SelectItem(nearest, false, false);
}
