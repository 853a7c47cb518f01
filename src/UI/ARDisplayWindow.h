#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <functional>

namespace engine::ui {
class CanvasGroup;
}

// A window faded in and out over set times. Show and Hide each replace a
// running fade, which continues from the current alpha; the show and hide
// events are raised when the operation is called, not when the fade ends.
class ARDisplayWindow : public engine::Component {
public:
    enum StartDisplayStatus : int {
        None = 0, // leave the window as the scene has it
        Displayed = 1,
        Hidden = 2,
    };

    void Show();
    void Hide();
    void ShowInstantaneous();
    void HideInstantaneous();

    // Taken from the window's own object at creation when unset.
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    StartDisplayStatus startDisplayStatus { None };
    float fadeInTime { 0.3f };
    float fadeOutTime { 0.3f };
    // Listeners may not destroy the window.
    engine::Event<> onDisplayShow;
    engine::Event<> onDisplayHide;
    engine::RoutineHandle displayRoutine;
    // Kept for scenes that set it; nothing reads it.
    std::function<void()> queuedRoutineAction;

protected:
    // Creation step: applies startDisplayStatus.
    void Awake() override;

private:
    engine::Routine DisplayRoutine(bool show);
    void StopFade();
};
