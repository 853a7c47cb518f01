#pragma once

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"

namespace engine::ui {

// A widget that runs its click list when tapped while interactable.
class Button : public Selectable, public IPointerClickHandler {
public:
    // Listeners may destroy the button.
    Event<> onClick;

    // Runs the click list as a tap would (interactable or not: code asks).
    void Press() { onClick.Invoke(); }

    void OnPointerClick(PointerEventData& data) override;
};

}
