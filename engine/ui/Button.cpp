/*
 * Forwards a pointer click to Press while the button is enabled and interactable.
 */
#include "engine/ui/Button.h"

namespace engine::ui {

void Button::OnPointerClick(PointerEventData&)
{
    if (IsActiveAndEnabled() && IsInteractable()) {
        Press();
    }
}

}
