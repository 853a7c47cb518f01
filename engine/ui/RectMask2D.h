#pragma once

#include "engine/core/Component.h"

namespace engine::ui {

// Clips its descendants to its rect: they draw only inside it (a scissor)
// and are hit only inside it.
class RectMask2D : public Component {
public:
    // Rect clipping is axis-aligned on screen, so a rotated mask clips to
    // the screen box around it.
    static bool PassesMasks(SceneObject& object, Vec2 screen);
};

}
