#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {

class Graphic;

enum class Transition { None, ColorTint };

// The tints of a widget's states, multiplied into its target graphic.
struct ColorBlock {
    Color normalColor { 1.0f, 1.0f, 1.0f, 1.0f };
    Color pressedColor { 0.78f, 0.78f, 0.78f, 1.0f };
    Color disabledColor { 0.78f, 0.78f, 0.78f, 0.5f };
};

// Base of the widgets a user operates (buttons, toggles, switches, sliders,
// drop-downs): the interactable flag, combined with the opacity groups
// above, and the colour tint of the pressed and disabled states.
class Selectable : public Component, public IPointerDownHandler, public IPointerUpHandler {
public:
    bool interactable { true };
    Transition transition { Transition::ColorTint };
    ColorBlock colors;
    // The graphic that shows the state; the one on the same object when unset.
    Ref<Graphic> targetGraphic;

    // Own flag and every opacity group above.
    bool IsInteractable() const;
    bool IsPressed() const { return pressed_; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

protected:
    void Awake() override;
    void Update() override;
    void OnDisable() override;
    void ApplyTint();

private:
    bool pressed_ { false };
};

}
