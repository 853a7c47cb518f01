#pragma once

#include "engine/core/Math.h"

#include <optional>

namespace engine {

class World;

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

// The size of the screen in pixels: what overlay canvases cover and what a
// camera without a target texture draws at. The renderer writes it when it
// is installed and when it is resized; tests set it. One per world, made on
// first use with a phone-sized portrait default.
//
// The safe area is the part of the screen that notches and rounded corners
// leave free, and the orientation the way the device is held. Platforms
// that know them set them; elsewhere the whole screen is safe and the
// orientation follows the screen's shape (portrait, or landscape left).
struct ScreenSize {
    static ScreenSize& Of(World& world);

    // The safe area: x, y from the bottom-left, width, height, in pixels.
    struct Area {
        Vec2 position { 0.0f };
        Vec2 size { 0.0f };
        bool operator==(const Area&) const = default;
    };
    Area SafeArea() const { return safeArea.value_or(Area { Vec2 { 0.0f }, size }); }
    ScreenOrientation Orientation() const;

    Vec2 size { 1080.0f, 1920.0f };
    // Set by whoever knows them (a test, a script); unset, the whole screen is
    // safe and the shape of the screen decides the orientation: wider than tall
    // reads landscape-left.
    std::optional<Area> safeArea;
    std::optional<ScreenOrientation> orientation;

    bool IsLandscape() const;
};

}
