#include "UI/ToggleResizeOnSwitch.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"

void ToggleResizeOnSwitch::OnEnable()
{
    rectTransform = GetComponent<engine::ui::RectTransform>();
    toggle = GetComponent<engine::ui::Toggle>();
    auto* own = toggle.Get();
    if (!own) {
        return;
    }
    valueConnection_ = own->onValueChanged.Add(this, [this](bool) { Resize(); });
    Resize();
}

void ToggleResizeOnSwitch::OnDisable()
{
    valueConnection_.Disconnect();
}

// NOTE: the canvas lays its whole tree out every frame, so the toggle
// group's row places the new size without being asked.
void ToggleResizeOnSwitch::Resize()
{
    auto* rect = rectTransform.Get();
    if (!rect || !toggle) {
        return;
    }
    rect->SetSizeDelta(toggle->IsOn() ? sizeOnToggled : sizeOnUntoggled);
}
