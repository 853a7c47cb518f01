/*
 * Keeps references to the toggles that joined and switches the others off when one reports that it
 * is on. The state lives in the toggles, so each question about it walks the list afresh.
 */
#include "engine/ui/ToggleGroup.h"

#include "engine/ui/Toggle.h"

#include <algorithm>

namespace engine::ui {

void ToggleGroup::Register(Toggle& t)
{
    for (auto& r : toggles_) {
        // Joining twice has no effect, so a toggle is listed once.
        if (r.Get() == &t) {
            return;
        }
    }
    toggles_.emplace_back(&t);
}

void ToggleGroup::Unregister(Toggle& t)
{
    // References whose toggle is gone are swept out on the same pass.
    std::erase_if(toggles_, [&](const Ref<Toggle>& r) { return !r || r.Get() == &t; });
}

std::vector<Toggle*> ToggleGroup::Toggles() const
{
    std::vector<Toggle*> out;
    for (auto& r : toggles_) {
        if (auto* t = r.Get()) {
            out.push_back(t);
        }
    }
    return out;
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const
{
    std::vector<Toggle*> out;
    for (auto* t : Toggles()) {
        if (t->IsOn()) {
            out.push_back(t);
        }
    }
    return out;
}

bool ToggleGroup::AnyTogglesOn() const { return !ActiveToggles().empty(); }

void ToggleGroup::NotifyToggleOn(Toggle& on, bool notify)
{
    for (auto* t : Toggles()) {
        if (t != &on && t->IsOn()) {
            // The flag and the graphic change before the event, so a listener already sees the
            // toggle off.
            t->isOn_ = false;
            t->ShowGraphic();
            if (notify) {
                t->onValueChanged.Invoke(false);
            }
        }
    }
}

void ToggleGroup::SetAllTogglesOff(bool notify)
{
    for (auto* t : Toggles()) {
        if (t->IsOn()) {
            // Written directly, because Set would refuse to turn off the last one when
            // allowSwitchOff is false.
            t->isOn_ = false;
            t->ShowGraphic();
            if (notify) {
                t->onValueChanged.Invoke(false);
            }
        }
    }
}

}
