#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine::ui {

enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

// Scales an overlay canvas so that one layout fits screens of every size:
// with ScaleWithScreenSize the canvas keeps the reference resolution's
// proportions, matching the screen's width (match 0), height (match 1) or
// a blend in between (blended in log space, so 0.5 treats a doubled width
// and a halved height alike).
class CanvasScaler : public Component {
public:
    ScaleMode uiScaleMode { ScaleMode::ScaleWithScreenSize };
    float scaleFactor { 1.0f }; // ConstantPixelSize
    Vec2 referenceResolution { 1080.0f, 1920.0f };
    float matchWidthOrHeight { 0.0f };

    float ComputeScale(Vec2 screenSize) const;
};

}
