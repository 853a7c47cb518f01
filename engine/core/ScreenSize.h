#pragma once

#include "engine/core/Math.h"

#include <optional>

namespace engine {

class World;

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// The size of the screen in pixels: what overlay canvases cover and what a
// camera without a target texture draws at. The renderer writes it when it
// is installed and when it is resized; tests set it. One per world, made on
// first use with a phone-sized portrait default.
struct ScreenSize {
    static ScreenSize& Of(World& world);

    Vec2 size { 1080.0f, 1920.0f };
    // Set by whoever knows how the device is held (a test, a script); unset,
    // the shape of the screen decides: wider than tall reads landscape-left.
    std::optional<ScreenOrientation> orientation;

    ScreenOrientation Orientation() const;
    bool IsLandscape() const;
};

}
