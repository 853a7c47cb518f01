#include "UI/ARDisplayWindow.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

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
// the remaining part only; a fade time of 0 jumps to the end value.
engine::Routine ARDisplayWindow::DisplayRoutine(bool show)
{
    auto& time = GetWorld().GetTime();
    if (show) {
        if (auto* group = canvasGroup.Get()) {
            while (group->alpha < 1.0f && fadeInTime > 0.0f) {
                // An opacity stays within 0 to 1, also on the last step.
                group->alpha = std::min(1.0f, group->alpha + time.deltaTime() / fadeInTime);
                co_await engine::EndOfFrame {};
                group = canvasGroup.Get();
                if (!group) {
                    co_return;
                }
            }
            group->alpha = 1.0f;
        }
        co_return;
    }
    if (auto* group = canvasGroup.Get()) {
        while (group->alpha > 0.0f && fadeOutTime > 0.0f) {
            group->alpha = std::max(0.0f, group->alpha - time.deltaTime() / fadeOutTime);
            co_await engine::EndOfFrame {};
            group = canvasGroup.Get();
            if (!group) {
                break;
            }
        }
        if (group) {
            group->alpha = 0.0f;
        }
    }
    Owner().SetActive(false);
}
