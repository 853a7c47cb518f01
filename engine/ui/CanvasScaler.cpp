/*
 * Turns a screen size into one canvas scale, or falls back to the fixed factor when a size is zero
 * or negative.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

namespace engine::ui {

float CanvasScaler::ComputeScale(Vec2 screen) const
{
    if (uiScaleMode == ScaleMode::ConstantPixelSize || referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f
        || screen.x <= 0.0f || screen.y <= 0.0f) {
        return scaleFactor > 0.0f ? scaleFactor : 1.0f;
    }
    float logW = std::log2(screen.x / referenceResolution.x);
    float logH = std::log2(screen.y / referenceResolution.y);
    float m = Math::Clamp01(matchWidthOrHeight);
    // Twice the reference width at equal height gives logs 1 and 0, so match 0.5 yields 2^0.5,
    // about 1.41.
    return std::exp2(logW + (logH - logW) * m);
}

}
