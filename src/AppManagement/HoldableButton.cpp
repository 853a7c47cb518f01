/*
 * Tracks a press as a flag, set after the base class has handled the pointer event.
 */
#include "AppManagement/HoldableButton.h"

void HoldableButton::OnPointerDown(engine::ui::PointerEventData& data)
{
    Selectable::OnPointerDown(data);
    _buttonHeld = true;
}

void HoldableButton::OnPointerUp(engine::ui::PointerEventData& data)
{
    Selectable::OnPointerUp(data);
    _buttonHeld = false;
}
