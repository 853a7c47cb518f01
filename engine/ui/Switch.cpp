/*
 * Flips a flag at once and lets the knob follow: t_ runs towards 0 or 1 in Update, and both the
 * knob's x and the background tint are blended from it. Changes without animation set t_ directly.
 */
#include "engine/ui/Switch.h"

#include "engine/core/World.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Switch::Awake()
{
    Selectable::Awake();
    t_ = isOn_ ? 1.0f : 0.0f;
    PlaceKnob(t_);
}

// The knob may be assigned after the component was added.
void Switch::Start()
{
    if (!animating_) {
        PlaceKnob(t_);
    }
}

void Switch::SetIsOn(bool on, bool animate)
{
    if (on == isOn_) {
        return;
    }
    isOn_ = on;
    // t_ stays where it is when animating, so a flip halfway turns the knob back from there.
    animating_ = animate && animationSeconds > 0.0f;
    if (!animating_) {
        t_ = on ? 1.0f : 0.0f;
        PlaceKnob(t_);
    }
    onValueChanged.Invoke(on);
}

void Switch::SetIsOnWithoutNotify(bool on)
{
    isOn_ = on;
    animating_ = false;
    t_ = on ? 1.0f : 0.0f;
    PlaceKnob(t_);
}

void Switch::OnPointerClick(PointerEventData&)
{
    if (IsActiveAndEnabled() && IsInteractable()) {
        SetIsOn(!isOn_, true);
    }
}

void Switch::Update()
{
    if (animating_) {
        float step = GetWorld().GetTime().deltaTime() / animationSeconds;
        // With 0.2 seconds and a 0.05 second frame the step is 0.25, so a full slide takes four
        // frames.
        t_ = Math::MoveTowards(t_, isOn_ ? 1.0f : 0.0f, step);
        animating_ = t_ != (isOn_ ? 1.0f : 0.0f);
        PlaceKnob(t_);
    }
    Selectable::Update();
    // This must follow Selectable::Update, which has just written the normal tint over the blended
    // one.
    if (auto* g = targetGraphic.Get(); g && transition == Transition::ColorTint && IsInteractable() && !IsPressed()) {
        g->tint = offColor + (onColor - offColor) * t_;
    }
}

void Switch::PlaceKnob(float t)
{
    if (auto* k = knob.Get()) {
        Vec2 p = k->AnchoredPosition();
        p.x = Math::Lerp(knobOffX, knobOnX, t);
        k->SetAnchoredPosition(p);
    }
}

}
