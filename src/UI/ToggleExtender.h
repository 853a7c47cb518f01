#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class Toggle;
}

// A toggle with one action list for switching on and one for switching off.
class ToggleExtender : public engine::Component {
public:
    void SetDelegate(bool status);

    // Run the list of the toggle's present state when enabled.
    bool setOnEnable { false };
    // Listeners may not destroy the toggle.
    engine::Event<> onToggledOn;
    engine::Event<> onToggledOff;
    engine::Ref<engine::ui::Toggle> toggle;

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::ScopedConnection valueConnection_;
};
