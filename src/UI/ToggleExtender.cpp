/*
 * Splits the toggle's single value event into two lists for as long as the component is enabled.
 */
#include "UI/ToggleExtender.h"

#include "engine/ui/Toggle.h"

void ToggleExtender::OnEnable()
{
    toggle = GetComponent<engine::ui::Toggle>();
    auto* own = toggle.Get();
    if (!own) {
        return;
    }
    valueConnection_ = own->onValueChanged.Add(this, [this](bool status) { SetDelegate(status); });
    if (setOnEnable) {
        SetDelegate(own->IsOn());
    }
}

void ToggleExtender::OnDisable()
{
    // Without this, a disabled component would still run its lists.
    valueConnection_.Disconnect();
}

void ToggleExtender::SetDelegate(bool status)
{
    if (status) {
        onToggledOn.Invoke();
    } else {
        onToggledOff.Invoke();
    }
}
