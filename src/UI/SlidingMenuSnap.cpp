/*
 * Runs a carousel by moving the parent of its elements until the chosen one reaches the zero of
 * the axis. Elements come in through AddItem, or from the scene in Start when none were added. A
 * click, the end of a drag and a size change all lead to SelectItem, which records currentItem and
 * leaves the move to Magnet over the following frames. Dragging moves the parent directly, and
 * Inertia carries on from the last drag step before it selects. Display fades the whole panel,
 * while DisplayInstantaneous switches it at once.
 */
#include "UI/SlidingMenuSnap.h"

#include "UI/ConfiguratorEltUI.h"
#include "UI/MenuFade.h"
#include "AppManagement/TranslationManager.h"
#include "AppManagement/Utils/SceneObjects.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

using engine::Vec2;
using engine::Vec3;

// Position.

float SlidingMenuSnap::Extent() const
{
    // The lowest position of the parent: four elements of 200 with spacing 20 give -(800 + 60) =
    // -860. With no elements the result is +itemSpace, which is why OnDrag caps it at 0.
    const float n = static_cast<float>(buttons.size());
    return -(itemWidth * n + itemSpace * (n - 1.0f));
}

float SlidingMenuSnap::AxisPosition() const
{
    return itemsParent ? itemsParent->GetTransform().LocalPosition()[Axis()] : 0.0f;
}

// The rect owns its transform's x and y, so the carousel moves it through
// its anchored position by the same amount.
void SlidingMenuSnap::SetAxisPosition(float value)
{
    if (auto* items = itemsParent.Get()) {
        Vec2 anchored = items->AnchoredPosition();
        // With local -100, anchored -40 and value -150, the shift of -50 makes anchored -90.
        // Assigning the value itself could make the carousel jump, as the two positions can have
        // different origins.
        anchored[Axis()] += value - AxisPosition();
        items->SetAnchoredPosition(anchored);
    }
}

bool SlidingMenuSnap::UnderCanvas() const
{
    return Owner().GetComponentInParent<engine::ui::Canvas>() != nullptr;
}

void SlidingMenuSnap::TakeGroup()
{
    // Display may come before Start, so the group is looked up on first need.
    if (!mainCanvasGroup) {
        mainCanvasGroup = GetComponent<engine::ui::CanvasGroup>();
    }
}

// Lifecycle.

void SlidingMenuSnap::Start()
{
    rectTransform = GetComponent<engine::ui::RectTransform>();
    TakeGroup();
    if (buttons.empty() && itemsParent) {
        for (auto* elt : itemsParent->Owner().GetComponentsInChildren<ConfiguratorEltUI>()) {
            buttons.emplace_back(elt);
        }
    }
    if (itemsParent) {
        if (auto* layout = itemsParent->GetComponent<engine::ui::HorizontalOrVerticalLayoutGroup>()) {
            itemSpace = layout->spacing;
        }
    }
}

void SlidingMenuSnap::Update()
{
    if (autoSwitchOrientation) {
        const auto o = engine::ScreenSize::Of(GetWorld()).Orientation();
        isHorizontal = o == engine::ScreenOrientation::Portrait || o == engine::ScreenOrientation::PortraitUpsideDown;
    }
}

void SlidingMenuSnap::OnEnable()
{
    isSwitchingState = false;
    if (auto* rect = GetComponent<engine::ui::RectTransform>()) {
        sizeConnection_ = rect->sizeChanged.Add(this, [this](engine::ui::RectTransform&) {
            if (Owner().ActiveInHierarchy()) {
                // Puts the current element back in place after the resize, without a slide and
                // without pressing its button.
                Invoke("SelectCurrentItem", 0.2f, [this] { SelectCurrentItem(); });
            }
        });
    }
}

void SlidingMenuSnap::OnDisable()
{
    sizeConnection_.Disconnect();
}

// Content.

void SlidingMenuSnap::Reset()
{
    // currentItem is kept; if the new content is too short for it, SelectItem ignores it.
    buttons.clear();
    if (itemsParent) {
        Utils::SceneObjects::DestroyChildren(itemsParent->Owner());
    }
}

void SlidingMenuSnap::AddItem(ConfiguratorEltUI& elt)
{
    const int index = static_cast<int>(buttons.size());
    if (auto* button = elt.button.Get()) {
        // The index is the element's place when added, so it holds only while elements are
        // appended or all cleared. No press is asked for, since the click has already happened.
        button->onClick.Add(this, [this, index] { SelectItem(index, false, false); });
    }
    if (auto* rect = elt.GetComponent<engine::ui::RectTransform>()) {
        // Extent takes this one width for all elements, so the last one added decides.
        itemWidth = rect->Size().x;
    }
    buttons.emplace_back(&elt);
}

// Drags.

void SlidingMenuSnap::OnBeginDrag(engine::ui::PointerEventData& data)
{
    if (isStatic || !UnderCanvas()) {
        return;
    }
    StopRoutine(inertiaRoutine);
    initDragPos = data.position;
    initPosition = itemsParent ? itemsParent->GetTransform().LocalPosition() : Vec3(0.0f);
}

void SlidingMenuSnap::OnDrag(engine::ui::PointerEventData& data)
{
    if (isStatic) {
        return;
    }
    const int axis = Axis();
    // Measured from the drag's start: with the parent at -300, a pointer going from 500 to 420
    // gives -380. Capping Extent at 0 keeps the bounds in order for an empty list, as std::clamp
    // needs.
    SetAxisPosition(std::clamp(initPosition[axis] + data.position[axis] - initDragPos[axis], std::min(Extent(), 0.0f), 0.0f));
    lastDiffPosition = data.position[axis] - lastDragPos[axis];
    lastDragPos = data.position;
}

void SlidingMenuSnap::OnEndDrag(engine::ui::PointerEventData& /*data*/)
{
    if (isStatic) {
        return;
    }
    StopRoutine(inertiaRoutine);
    inertiaRoutine = StartRoutine(Inertia());
}

// A release coasts by a step that grows (or shrinks) by inertiaFactor each
// frame, until it is slow or the carousel passes an end; then the element
// nearest the reference point is selected.
engine::Routine SlidingMenuSnap::Inertia()
{
    float v = lastDiffPosition;
    while (std::abs(v) > 0.5f) {
        SetAxisPosition(AxisPosition() + v);
        v *= inertiaFactor;
        // With inertiaFactor 0.5 and a last drag step of 40, the carousel moves 40, 20 and 10,
        // then stops because the next step would be 5. Steps are per frame, not scaled by frame
        // time.
        if (std::abs(v) < 10.0f || AxisPosition() < Extent() || AxisPosition() > 0.0f) {
            break;
        }
        co_await engine::EndOfFrame {};
    }
    inertiaRoutine.Reset();

    const int axis = Axis();
    const Vec2 screen = engine::ScreenSize::Of(GetWorld()).size;
    // Only elements closer than one screen length can win; if none is, element 0 is chosen. On a
    // tie the lower index stays.
    float best = screen[axis];
    int nearest = 0;
    const float reference = refPoint ? refPoint->GetTransform().Position()[axis] : 0.0f;
    for (size_t i = 0; i < buttons.size(); ++i) {
        if (auto* elt = buttons[i].Get()) {
            const float distance = std::abs(elt->GetTransform().Position()[axis] - reference);
            if (distance < best) {
                best = distance;
                nearest = static_cast<int>(i);
            }
        }
    }
    SelectItem(std::clamp(nearest, 0, std::max(static_cast<int>(buttons.size()) - 1, 0)), false, false);
}

// Selection.

void SlidingMenuSnap::SelectItem(int itemId, bool instant, bool activateClick)
{
    if (itemId < 0 || itemId >= static_cast<int>(buttons.size())) {
        return;
    }
    engine::Log::Info("Select Item " + std::to_string(itemId) + " in menu " + Owner().Name());
    currentItem = itemId;
    StartRoutine(Magnet(itemId, instant, activateClick));
    auto* label = indicatorText.Get();
    auto* elt = buttons[static_cast<size_t>(itemId)].Get();
    if (label && elt && elt->text) {
        label->SetText(translate ? TranslationManager::Translate(elt->text->text) : elt->text->text);
    }
}

void SlidingMenuSnap::SelectCurrentItem()
{
    SelectItem(currentItem, true, false);
}

void SlidingMenuSnap::Click(int index, bool activateClick)
{
    if (!activateClick || clikToAction) {
        return;
    }
    // The index is not checked here; Magnet makes sure of it before each call.
    if (auto* elt = buttons[static_cast<size_t>(index)].Get(); elt && elt->button) {
        elt->button->Press();
    }
}

engine::Routine SlidingMenuSnap::Magnet(int itemId, bool instant, bool activateClick)
{
    if (buttons.empty()) {
        co_return;
    }
    const int index = std::clamp(itemId, 0, static_cast<int>(buttons.size()) - 1);
    if (!buttons[static_cast<size_t>(index)]) {
        co_return;
    }
    if (isStatic) {
        Click(index, activateClick);
        co_return;
    }
    // The layout places newly added elements first.
    for (int frame = 0; frame < 4; ++frame) {
        co_await engine::EndOfFrame {};
    }
    // The panel may have emptied the carousel meanwhile.
    auto* elt = index < static_cast<int>(buttons.size()) ? buttons[static_cast<size_t>(index)].Get() : nullptr;
    if (!elt) {
        co_return;
    }
    const float start = AxisPosition();
    // An element at 440 in the parent is brought to zero by moving the parent to -440.
    const float target = -elt->GetTransform().LocalPosition()[Axis()];
    if (instant) {
        co_await engine::EndOfFrame {};
    } else {
        // t grows by magnetSpeed per second, so a speed of 4 takes about 0.25 s. The loop ends
        // before it places anything at t = 1; the assignment after it lands exactly on the target.
        for (float t = 0.0f; t < 1.0f; t += GetWorld().GetTime().deltaTime() * magnetSpeed) {
            SetAxisPosition(start + (target - start) * t);
            co_await engine::EndOfFrame {};
        }
    }
    SetAxisPosition(target);
    inertiaRoutine.Reset();
    if (index < static_cast<int>(buttons.size())) {
        Click(index, activateClick);
    }
}

// Display.

void SlidingMenuSnap::Display(bool display)
{
    TakeGroup();
    StopRoutine(displayRoutine);
    engine::Log::Info(std::string("[SlidingMenuSnap] Display : ") + (display ? "True" : "False") + " - " + Owner().Name());
    displayRoutine = StartRoutine(FadeMenuGroup(GetWorld(), mainCanvasGroup, display, displayRoutine));
}

void SlidingMenuSnap::DisplayInstantaneous(bool display)
{
    TakeGroup();
    // A fade still running would overwrite the state set here.
    StopRoutine(displayRoutine);
    engine::Log::Info(std::string("[SlidingMenuSnap] Display : ") + (display ? "True" : "False") + " - " + Owner().Name());
    SetMenuGroup(mainCanvasGroup.Get(), display);
}

bool SlidingMenuSnap::IsDisplayed() const
{
    return mainCanvasGroup && mainCanvasGroup->blocksRaycasts;
}

bool SlidingMenuSnap::IsOpen() const
{
    return IsDisplayed();
}
