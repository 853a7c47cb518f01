#include "engine/ui/Selectable.h"

#include "engine/core/Component.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

void Selectable::Awake()
{
    if (!targetGraphic) {
        targetGraphic = Owner().GetComponent<Graphic>();
    }
    ApplyTint();
}

bool Selectable::IsInteractable() const { return interactable && CanvasGroup::Interactable(Owner()); }

void Selectable::OnPointerDown(PointerEventData& data)
{
    pressed_ = IsInteractable();
    // A press that began on an inert widget (a screen still fading in) is no
    // tap on it, even if the widget wakes before the release.
    if (!pressed_) {
        data.eligibleForClick = false;
    }
    ApplyTint();
}

void Selectable::OnPointerUp(PointerEventData&)
{
    pressed_ = false;
    ApplyTint();
}

void Selectable::Update() { ApplyTint(); }

void Selectable::OnDisable()
{
    pressed_ = false;
    ApplyTint();
}

void Selectable::ApplyTint()
{
    auto* g = targetGraphic.Get();
    if (!g) {
        return;
    }
    if (transition != Transition::ColorTint) {
        g->tint = White;
        return;
    }
    if (!IsInteractable()) {
        g->tint = colors.disabledColor;
    } else if (pressed_) {
        g->tint = colors.pressedColor;
    } else {
        g->tint = colors.normalColor;
    }
}

}
