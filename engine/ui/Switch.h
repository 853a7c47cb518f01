#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

class Graphic;
class RectTransform;

// An on/off switch whose knob slides between two positions when tapped.
// SetIsOnWithoutNotify puts the knob in place at once and raises nothing.
class Switch : public Selectable, public IPointerClickHandler {
public:
    Ref<RectTransform> knob;
    // Horizontal anchored positions of the knob in the two states.
    float knobOffX { -30.0f };
    float knobOnX { 30.0f };
    // Tints of the background (the target graphic) in the two states.
    Color offColor { 0.6f, 0.6f, 0.6f, 1.0f };
    Color onColor { 0.2f, 0.7f, 0.3f, 1.0f };
    float animationSeconds { 0.2f };
    // Raised with the new state when the user or SetIsOn changes it.
    Event<bool> onValueChanged;

    bool IsOn() const { return isOn_; }
    void SetIsOn(bool on, bool animate = true);
    void SetIsOnWithoutNotify(bool on);
    bool IsAnimating() const { return animating_; }

    void OnPointerClick(PointerEventData& data) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void PlaceKnob(float t);

    bool isOn_ { false };
    bool animating_ { false };
    float t_ { 0.0f }; // 0 off .. 1 on, the knob's place
};

}
