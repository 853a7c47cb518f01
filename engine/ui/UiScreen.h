#pragma once

#include "engine/core/Math.h"

namespace engine {
class World;
}

namespace engine::ui {

// The size of the screen the overlay canvases cover, in pixels. The window
// or the headless surface writes it; tests set it. One per world, made on
// first use with a phone-sized portrait default.
class UiScreen {
public:
    static UiScreen& Of(World& world);

    Vec2 size { 1080.0f, 1920.0f };
};

}
