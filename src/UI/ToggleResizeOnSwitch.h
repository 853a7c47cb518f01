#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class RectTransform;
class Toggle;
}

// A toggle whose rectangle takes one size while on and another while off.
class ToggleResizeOnSwitch : public engine::Component {
public:
    void Resize();

    engine::Ref<engine::ui::RectTransform> rectTransform;
    engine::Ref<engine::ui::Toggle> toggle;
    // Kept for scenes that set it; the size changes at once.
    float timeToChangeSize { 0.0f };
    engine::Vec2 sizeOnToggled { 0.0f };
    engine::Vec2 sizeOnUntoggled { 0.0f };

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    engine::ScopedConnection valueConnection_;
};
