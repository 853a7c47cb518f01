/*
 * One fade routine at a time moves the canvas group's alpha, and each show or hide stops the
 * previous fade first. Show tells the validator, arms the self-hide timer and fades in; the timer
 * and the validator polled in Update both lead to Hide. Hide runs `clickEvent` before its own
 * fade-out, so the next popup can appear while this one is still fading.
 */
#include "UI/TutoPopup.h"

#include "UI/TutoValidator.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"

void TutoPopup::Show()
{
    // A validator assigned beforehand is kept. Otherwise the object is searched once, and the flag
    // prevents another search on later shows when it has none.
    if (!validatorComponent.Get() && !validatorLookedUp) {
        validatorComponent = Owner().GetComponent<TutoValidator>();
        validatorLookedUp = true;
    }
    if (auto* validator = validatorComponent.Get()) {
        validator->OnPopupShown();
    }
    // A timer left from an earlier show would hide the popup too soon.
    CancelInvoke();
    if (delay > 0.0f) {
        Invoke("Hide", delay, [this] { Hide(); });
    }
    hiding = false;
    StopFade();
    Owner().SetActive(true);
    // A popup under a hidden screen has no frames to fade in: it is simply there.
    if (!Owner().ActiveInHierarchy()) {
        if (auto* group = canvasGroup.Get()) {
            group->alpha = 1.0f;
        }
        return;
    }
    displayRoutine = StartRoutine(ShowFade());
}

void TutoPopup::Hide()
{
    CancelInvoke();
    hiding = true;
    // The next popup of the sequence may be shown from here; this one stays.
    engine::Ref<TutoPopup> self(this);
    clickEvent();
    if (!self.Get()) {
        return;
    }
    StopFade();
    // HideFade uses the group without testing it, so a popup with no group must be switched off
    // here and never reach the fade.
    if (!canvasGroup.Get() || !Owner().ActiveInHierarchy()) {
        Owner().SetActive(false);
        return;
    }
    displayRoutine = StartRoutine(HideFade());
}

void TutoPopup::ShowInstantaneous()
{
    StopFade();
    hiding = false;
    Owner().SetActive(true);
    if (auto* group = canvasGroup.Get()) {
        group->alpha = 1.0f;
    }
}

void TutoPopup::HideInstantaneous()
{
    // A self-hide left pending would advance a sequence that was closed.
    CancelInvoke();
    StopFade();
    hiding = false;
    Owner().SetActive(false);
    if (auto* group = canvasGroup.Get()) {
        group->alpha = 0.0f;
    }
}

void TutoPopup::Update()
{
    if (hiding) {
        return;
    }
    if (auto* validator = validatorComponent.Get(); validator && validator->Validate()) {
        Hide();
    }
}

void TutoPopup::StopFade()
{
    if (displayRoutine) {
        StopRoutine(displayRoutine);
    }
}

engine::Routine TutoPopup::ShowFade()
{
    auto* group = canvasGroup.Get();
    if (!group) {
        co_return;
    }
    // The fade starts from the current alpha, so a show during a fade-out carries on from there.
    // With `fadeInTime` 0.5 and frames of 0.1 s, each frame adds 0.2. A time of 0 skips the loop
    // and the popup is opaque at once.
    while (group->alpha < 1.0f && fadeInTime > 0.0f) {
        co_await engine::EndOfFrame {};
        group->alpha += GetWorld().GetTime().deltaTime() / fadeInTime;
    }
    group->alpha = 1.0f;
    if (auto* object = objectToActivate.Get()) {
        object->SetActive(true);
    }
}

engine::Routine TutoPopup::HideFade()
{
    auto* group = canvasGroup.Get();
    while (group->alpha > 0.0f && fadeOutTime > 0.0f) {
        co_await engine::EndOfFrame {};
        group->alpha -= GetWorld().GetTime().deltaTime() / fadeOutTime;
    }
    group->alpha = 0.0f;
    hiding = false;
    Owner().SetActive(false);
}
