/*
 * Drives a window's visibility through the alpha of its canvas group and the active flag of its
 * object. Show and Hide stop a running fade, activate the object and start DisplayRoutine towards
 * 1 or 0; the instantaneous pair writes the end state directly. They share displayRoutine, the
 * handle through which a later call cancels the fade of an earlier one.
 */
#include "UI/ARDisplayWindow.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"

#include <cmath>
#include <utility>

namespace {

std::string Prefix(const engine::SceneObject& window)
{
    return "[AR Display Window] " + window.Name();
}

}

void ARDisplayWindow::Awake()
{
    if (!canvasGroup) {
        canvasGroup = GetComponent<engine::ui::CanvasGroup>();
    }
    auto* group = canvasGroup.Get();
    // Without a canvas group the start status is ignored, so even Hidden leaves the object active.
    if (!group) {
        return;
    }
    switch (startDisplayStatus) {
    case Hidden:
        group->alpha = 0.0f;
        Owner().SetActive(false);
        break;
    case Displayed:
        group->alpha = 1.0f;
        break;
    case None:
        break;
    }
}

void ARDisplayWindow::StopFade()
{
    if (displayRoutine) {
        StopRoutine(displayRoutine);
    }
    displayRoutine.Reset();
}

void ARDisplayWindow::Show()
{
    // Stopped first, so that a pending hide cannot deactivate the object after this call has shown
    // it.
    StopFade();
    Owner().SetActive(true);
    displayRoutine = StartRoutine(DisplayRoutine(true));
    engine::Log::Info(Prefix(Owner()) + " 'Show' Method called");
    onDisplayShow();
}

void ARDisplayWindow::Hide()
{
    StopFade();
    // The fade can only run on an active object.
    Owner().SetActive(true);
    displayRoutine = StartRoutine(DisplayRoutine(false));
    engine::Log::Info(Prefix(Owner()) + " 'Hide' Method called");
    onDisplayHide();
}

void ARDisplayWindow::ShowInstantaneous()
{
    StopFade();
    Owner().SetActive(true);
    engine::Log::Info(Prefix(Owner()) + " 'Show Instantaneous' Method called");
    if (auto* group = canvasGroup.Get()) {
        group->alpha = 1.0f;
        engine::Log::Info(Prefix(Owner()) + " canvas group alpha set to 1");
        engine::Log::Info(Prefix(Owner()) + " is " + (Owner().ActiveInHierarchy() ? "True" : "False"));
    }
    onDisplayShow();
}

void ARDisplayWindow::HideInstantaneous()
{
    StopFade();
    Owner().SetActive(false);
    engine::Log::Info(Prefix(Owner()) + " 'Hide Instantaneous' Method called");
    if (auto* group = canvasGroup.Get()) {
        group->alpha = 0.0f;
    }
    onDisplayHide();
}

// Continues from the current alpha, so a window caught half-way fades over
// the remaining part only, at the full fade's rate; a fade time of 0 jumps to
// the end value.
engine::Routine ARDisplayWindow::DisplayRoutine(bool show)
{
    if (auto* group = canvasGroup.Get()) {
        const float to = show ? 1.0f : 0.0f;
        // The time shrinks with the distance left: with a fadeInTime of 0.3 and an alpha of 0.5,
        // showing takes 0.3 * 0.5 = 0.15 seconds.
        const float duration = (show ? fadeInTime : fadeOutTime) * std::abs(to - group->alpha);
        auto fade = engine::ui::FadeAlpha(canvasGroup, duration, group->alpha, to);
        co_await std::move(fade);
    }
    if (show) {
        co_return;
    }
    // The object goes inactive only after the fade has run to 0; without a canvas group there is
    // no fade to wait for.
    Owner().SetActive(false);
}
