#pragma once

#include "engine/ui/UiTypes.h"

namespace engine::ui {

// How readable one colour is on another, as the accessibility guidelines
// measure it: relative luminance of the sRGB channels, and the ratio
// (lighter + 0.05) / (darker + 0.05), from 1 (the same) to 21 (black on
// white). Body text wants 4.5 or more.
class Contrast {
public:
    static constexpr float MinimumForText { 4.5f };

    // Alpha is ignored: pass a colour already laid over its backdrop.
    static float RelativeLuminance(Color c);
    static float Ratio(Color a, Color b);
    // `top` drawn with its alpha over an opaque `bottom`, as the UI blends.
    static Color Over(Color top, Color bottom);
};

}
