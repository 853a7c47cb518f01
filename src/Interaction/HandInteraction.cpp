/*
 * Runs the dwell-to-click cycle of a tracked hand. AddAction stores a pending action unless it
 * repeats the last sender too soon, AddTime fills the slider and runs the action once the dwell is
 * complete, and RemoveAction only empties the slider. Time and sender of the last click are
 * recorded at completion, and two short routines show the refusal and the confirmation.
 */
#include "Interaction/HandInteraction.h"

#include "AppManagement/SoundBankManager.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"

#include <algorithm>

namespace {

void Show(engine::SceneObject* object, bool shown)
{
    if (object) {
        object->SetActive(shown);
    }
}

}

void HandInteraction::Start()
{
    if (auto* s = slider.Get()) {
        s->SetValueWithoutNotify(0.0f);
    }
    Show(tooQuickUI.Get(), false);
    if (auto* image = validUI.Get()) {
        image->Owner().SetActive(false);
    }
}

void HandInteraction::Update()
{
    if (auto* s = slider.Get()) {
        // Visibility follows the value, so the other methods show or hide the slider just by
        // setting it.
        s->Owner().SetActive(s->Value() != 0.0f);
    }
}

void HandInteraction::AddAction(HandAction action)
{
    const float now = GetWorld().GetTime().time();
    const float since = now - lastActionTime;
    // Hotspots give no sender, so for them every action is the same sender's.
    if (action.sender.Get() == lastSender.Get() && since < debounceTime) {
        // A refused repeat also drops whatever was pending. With the default 1.5 s debounce, a
        // repeat after 0.3 s is dropped silently, one after 0.8 s shows the notice, and one after
        // 1.6 s is accepted.
        handAction.reset();
        if (since > 0.5f) {
            StopRoutine(tooQuickRoutine);
            tooQuickRoutine = StartRoutine(ShowTooQuick());
        }
        return;
    }
    handAction = std::move(action);
    stayTime = 0.0f;
    Show(tooQuickUI.Get(), false);
}

void HandInteraction::AddTime(float)
{
    if (!handAction) {
        return;
    }
    stayTime += GetWorld().GetTime().deltaTime();
    auto* s = slider.Get();
    if (s) {
        // A dwell time of zero or less shows a full slider instead of dividing by it, and the
        // action then completes in this same call.
        s->SetValueWithoutNotify(handAction->validationTime > 0.0f ? stayTime / handAction->validationTime : 1.0f);
    }
    if (stayTime < handAction->validationTime) {
        return;
    }
    // Taken out first: the action may add another.
    HandAction done = std::move(*handAction);
    handAction.reset();
    // Recorded before the action runs, so an AddAction made from inside it is already measured
    // against this click.
    lastActionTime = GetWorld().GetTime().time();
    lastSender = done.sender;
    if (s) {
        s->SetValueWithoutNotify(0.0f);
    }
    if (done.ev) {
        done.ev();
    }
    StopRoutine(confirmRoutine);
    confirmRoutine = StartRoutine(Confirm());
}

void HandInteraction::RemoveAction()
{
    if (auto* s = slider.Get()) {
        s->SetValueWithoutNotify(0.0f);
    }
}

engine::Routine HandInteraction::ShowTooQuick()
{
    Show(tooQuickUI.Get(), true);
    co_await engine::Seconds { ShownTime };
    Show(tooQuickUI.Get(), false);
}

engine::Routine HandInteraction::Confirm()
{
    auto* image = validUI.Get();
    if (image) {
        image->Owner().SetActive(true);
        image->fillAmount = 0.0f;
    }
    BrickmoorArena::SoundBankManager::PlaySFX("Valid", GetTransform().Position());
    // The image is fetched again after each wait and the loop ends if it is gone. Filling from 0
    // takes about a third of a second, followed by the half-second hold.
    while (validUI && validUI->fillAmount < 1.0f) {
        co_await engine::EndOfFrame {};
        if (auto* fill = validUI.Get()) {
            fill->fillAmount = std::min(1.0f, fill->fillAmount + FillRate * GetWorld().GetTime().deltaTime());
        }
    }
    co_await engine::Seconds { ShownTime };
    if (auto* shown = validUI.Get()) {
        shown->Owner().SetActive(false);
    }
}
