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

void Selectable::OnPointerDown(PointerEventData&)
{
    pressed_ = IsInteractable();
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
