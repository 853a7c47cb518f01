/*
 * Keeps a number within two limits and turns it into a 0..1 fraction that drives the anchors of
 * the fill and the handle. A press or drag goes the other way: the pointer's place becomes a
 * fraction, then a value. Both routes and both setters end in Set, which clamps, stores, places
 * the visuals and raises the event.
 */
#include "engine/ui/Slider.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine::ui {

void Slider::Awake()
{
    Selectable::Awake();
    value_ = ClampValue(value_);
    UpdateVisuals();
}

float Slider::ClampValue(float v) const
{
    // The limits may be given in either order; std::clamp needs the lower one first.
    float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::nearbyint(v) : v;
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::Set(float v, bool notify)
{
    float nv = ClampValue(v);
    // An unchanged value raises no event, but the visuals are placed again, as the limits or the
    // direction may have changed.
    if (nv == value_) {
        UpdateVisuals();
        return;
    }
    value_ = nv;
    UpdateVisuals();
    if (notify) {
        onValueChanged.Invoke(value_);
    }
}

float Slider::NormalizedValue() const
{
    // Equal limits leave no span to measure along, so the fraction is 0.
    if (Math::Approximately(minValue, maxValue)) {
        return 0.0f;
    }
    return Math::InverseLerp(minValue, maxValue, value_);
}

void Slider::SetNormalizedValue(float t) { SetValue(Math::Lerp(minValue, maxValue, Math::Clamp01(t))); }

void Slider::UpdateVisuals()
{
    float t = NormalizedValue();
    int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
    bool reversed = direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom;
    if (auto* f = fillRect.Get()) {
        Vec2 mn { 0.0f }, mx { 1.0f };
        if (reversed) {
            // At t 0.25 a reversed fill spans 0.75 to 1, growing from the far end.
            mn[axis] = 1.0f - t;
        } else {
            mx[axis] = t;
        }
        f->SetAnchors(mn, mx);
    }
    if (auto* h = handleRect.Get()) {
        Vec2 mn { 0.0f }, mx { 1.0f };
        // The two anchors meet on the sliding axis and span the whole area across it.
        mn[axis] = mx[axis] = reversed ? 1.0f - t : t;
        h->SetAnchors(mn, mx);
    }
}

void Slider::UpdateFromPointer(const PointerEventData& data)
{
    // The handle moves in the area of the fill's (or handle's) parent.
    RectTransform* area = nullptr;
    if (auto* h = handleRect.Get()) {
        area = h->ParentRect();
    } else if (auto* f = fillRect.Get()) {
        area = f->ParentRect();
    }
    if (!area) {
        area = Owner().GetComponent<RectTransform>();
    }
    auto* canvas = Owner().GetComponentInParent<Canvas>();
    if (!area || !canvas) {
        return;
    }
    auto world = canvas->RootCanvas().ScreenToPlane(data.position, *area);
    if (!world) {
        return;
    }
    Vec2 local = area->WorldToLocal(*world);
    Rect r = area->GetRect();
    int axis = (direction == SliderDirection::LeftToRight || direction == SliderDirection::RightToLeft) ? 0 : 1;
    float len = r.Size()[axis];
    if (len <= 0.0f) {
        return;
    }
    // With the area's minimum at -100 and a length of 200, a pointer at 50 gives 0.75, or 0.25
    // when reversed. A pointer beyond either end counts as that end.
    float t = Math::Clamp01((local[axis] - r.Min()[axis]) / len);
    if (direction == SliderDirection::RightToLeft || direction == SliderDirection::TopToBottom) {
        t = 1.0f - t;
    }
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& data)
{
    Selectable::OnPointerDown(data);
    if (IsActiveAndEnabled() && IsInteractable()) {
        UpdateFromPointer(data);
    }
}

void Slider::OnInitializePotentialDrag(PointerEventData&) { }

void Slider::OnDrag(PointerEventData& data)
{
    if (IsActiveAndEnabled() && IsInteractable()) {
        UpdateFromPointer(data);
    }
}

}
