#pragma once

#include "engine/ui/Selectable.h"

// A control that reports whether a pointer holds it down (the driving
// buttons read it every frame).
class HoldableButton : public engine::ui::Selectable {
public:
    bool isButtonHeld() const { return _buttonHeld; }

    void OnPointerDown(engine::ui::PointerEventData& data) override;
    void OnPointerUp(engine::ui::PointerEventData& data) override;

private:
    bool _buttonHeld { false };
};
