/*
 * Measures contrast by turning each colour's channels into linear light, weighting them into one
 * luminance and comparing the two luminances.
 */
#include "engine/ui/Contrast.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {

// The sRGB transfer curve, back to linear light.
float Linear(float channel)
{
    const float c = std::clamp(channel, 0.0f, 1.0f);
    return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

}

float Contrast::RelativeLuminance(Color c)
{
    return 0.2126f * Linear(c.x) + 0.7152f * Linear(c.y) + 0.0722f * Linear(c.z);
}

float Contrast::Ratio(Color a, Color b)
{
    const float la = RelativeLuminance(a);
    const float lb = RelativeLuminance(b);
    // Max and min make the argument order irrelevant, and 0.05 keeps the divisor above zero for
    // black.
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

Color Contrast::Over(Color top, Color bottom)
{
    const float a = std::clamp(top.w, 0.0f, 1.0f);
    // The result is opaque, so it can go straight into Ratio.
    return { top.x * a + bottom.x * (1.0f - a), top.y * a + bottom.y * (1.0f - a), top.z * a + bottom.z * (1.0f - a), 1.0f };
}

}
