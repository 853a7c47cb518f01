/*
 * Holds an on/off flag that taps and SetIsOn change through Set, which may refuse, and shows it by
 * activating the graphic's object. Turning on goes through the group first, so the others' off
 * events come before this toggle's own on event.
 */
#include "engine/ui/Toggle.h"

#include "engine/ui/Graphic.h"
#include "engine/ui/ToggleGroup.h"

namespace engine::ui {

void Toggle::Awake()
{
    Selectable::Awake();
    ShowGraphic();
}

void Toggle::OnDestroy()
{
    if (auto* g = group_.Get()) {
        g->Unregister(*this);
    }
}

void Toggle::SetGroup(ToggleGroup* group)
{
    if (auto* old = group_.Get()) {
        old->Unregister(*this);
    }
    group_ = group;
    if (group) {
        group->Register(*this);
        if (isOn_) {
            // A toggle that joins while on takes over: the others go off and raise their events.
            group->NotifyToggleOn(*this, true);
        }
    }
}

void Toggle::SetIsOn(bool on) { Set(on, true); }

void Toggle::SetIsOnWithoutNotify(bool on)
{
    isOn_ = on;
    ShowGraphic();
}

void Toggle::Set(bool on, bool notify)
{
    if (isOn_ == on) {
        return;
    }
    auto* group = group_.Get();
    // The refusal covers SetIsOn as well as taps, but not an inactive or disabled toggle.
    if (!on && group && !group->allowSwitchOff && IsActiveAndEnabled()) {
        // The last toggle on in a group that needs one stays on.
        bool otherOn = false;
        for (auto* t : group->ActiveToggles()) {
            otherOn = otherOn || t != this;
        }
        if (!otherOn) {
            return;
        }
    }
    isOn_ = on;
    ShowGraphic();
    // The group's events may destroy this toggle, so the reference is checked before its own event
    // is raised.
    Ref<Toggle> self(this);
    if (on && group) {
        group->NotifyToggleOn(*this, notify);
    }
    if (notify && self) {
        onValueChanged.Invoke(on);
    }
}

void Toggle::ShowGraphic()
{
    if (auto* g = graphic.Get()) {
        g->Owner().SetActive(isOn_);
    }
}

void Toggle::OnPointerClick(PointerEventData&)
{
    if (IsActiveAndEnabled() && IsInteractable()) {
        SetIsOn(!isOn_);
    }
}

}
