#pragma once

#include "UI/ConfiguratorEltUI.h"

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {
class RectTransform;
}

// A text-only element: its label is coloured by the highlight, and its width
// follows the label's text (plus a margin) at the end of the frame in which
// it is enabled or its rectangle changes size.
class ConfiguratorEltTextUI : public ConfiguratorEltUI {
public:
    // Added to the label's rendered width.
    static constexpr float WidthMargin = 60.0f;

    engine::ui::Color highlightColor { 1.0f, 1.0f, 1.0f, 1.0f };
    engine::ui::Color color { 0.0f, 0.0f, 0.0f, 1.0f };
    // Keeps the highlight on whatever a screen sets.
    bool alwaysHighlight { false };

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void StartFit();
    engine::Routine FitWidth();

    engine::RoutineHandle fitRoutine_;
    engine::Connection sizeConnection_;
};
