#pragma once

#include "engine/core/Math.h"

#include <optional>
#include <vector>

namespace engine {

class World;

// The display outputs the platform drives and the settings that apply to
// them. Display 0 is the screen the app's window (or headless surface) shows;
// every other connected display gets a picture of its own, drawn by the
// cameras whose target display it is. In a window the list is the system's
// displays; headless it is the offscreen outputs the launch asked for, and a
// test plugs and unplugs them with Plug and Unplug.
struct DisplayOutputs {
    static DisplayOutputs& Of(World& world);

    // A display's size in pixels as the system reports it, and the size the
    // app draws it at (0: the system size, until Activate sets another).
    struct Display {
        int systemWidth { 0 };
        int systemHeight { 0 };
        int renderingWidth { 0 };
        int renderingHeight { 0 };
        int refreshRate { 60 };
        bool active { false };
    };
    // Main display first; empty: one display the size of the screen.
    std::vector<Display> connected;
    // The connected displays, or the screen alone when none are listed.
    std::vector<Display> Connected(World& world) const;
    int Count() const { return connected.empty() ? 1 : static_cast<int>(connected.size()); }
    // The size display `index` is drawn at: the screen's for display 0; none
    // when no such display is connected.
    std::optional<Vec2> RenderingSize(World& world, int index) const;
    // Turns display `index` on at that drawing size and rate; false (with a
    // log line) when it is not connected.
    bool Activate(World& world, int index, int width, int height, int refreshRate);

    // A display plugged in after the others, and display `index` unplugged
    // (false when there is none; the main display stays).
    void Plug(World& world, Display display);
    bool Unplug(int index);

    // The screen stays awake while the app runs.
    bool neverSleep { false };
    // The mouse cursor shows over the app's window.
    bool cursorVisible { true };
};

}
