#pragma once

#include "engine/core/Input.h"

namespace Utils {

class Input {
public:
    struct TouchData {
        engine::Vec2 position { 0.0f };
        engine::TouchPhase phase { engine::TouchPhase::None };
    };

    // Touches whose phase is began, moved or stationary; 0 without a touchscreen.
    static int GetActiveTouchCount();
    static bool IsActiveTouchPhase(engine::TouchPhase phase);
    // The index-th active touch, in the touchscreen's own order; false with
    // zeroed data when there are fewer active touches (or index is negative).
    static bool TryGetTouchData(int index, TouchData& data);
    // True when a UI raycast at that screen position hits a UI element;
    // false without an event system.
    static bool IsTouchOverUI(engine::Vec2 screenPosition);
};

}
