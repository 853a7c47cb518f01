#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class SceneObject;
namespace ui {
class CanvasGroup;
}
}

class TutoValidator;

// One hint popup of a tutorial. It fades in, may hide itself after `delay`,
// and hides as soon as its validator (a TutoValidator on its own object)
// reports that the user did what it asks. Every hide runs `clickEvent`,
// which a tutorial sequence uses to show its next popup.
//
// Its validator is polled only until the popup starts hiding: a goal that
// stays reached during the fade-out advances the sequence once.
class TutoPopup : public engine::Component {
public:
    void Show();
    void Hide();
    // Without a fade, without `clickEvent` and without the validator.
    void ShowInstantaneous();
    void HideInstantaneous();
    // Between a Hide and the end of its fade-out.
    bool IsHiding() const { return hiding; }

    // Seconds after a show when the popup hides itself; 0 or less: never.
    float delay { 10.0f };
    // Run on every hide. Listeners may show another popup, not destroy this one.
    engine::Event<> clickEvent;
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    // Shown once the popup is fully visible.
    engine::Ref<engine::SceneObject> objectToActivate;
    float fadeInTime { 0.0f };
    float fadeOutTime { 0.0f };
    engine::Ref<TutoValidator> validatorComponent;

protected:
    void Update() override;

private:
    engine::Routine ShowFade();
    engine::Routine HideFade();
    void StopFade();

    engine::RoutineHandle displayRoutine;
    bool validatorLookedUp { false };
    bool hiding { false };
};
