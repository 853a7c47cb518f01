/*
 * Answers which displays exist and how large each is drawn, and changes the list as displays are
 * turned on, plugged or unplugged. An empty list means one display the size of the screen.
 * Activate and Plug first turn that implied display into a real entry, so index 0 stays the main
 * display.
 */
#include "engine/core/DisplayOutputs.h"

#include "engine/core/Log.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/World.h"

#include <string>

namespace engine {

DisplayOutputs& DisplayOutputs::Of(World& world) { return world.Service<DisplayOutputs>(); }

std::vector<DisplayOutputs::Display> DisplayOutputs::Connected(World& world) const
{
    if (!connected.empty()) {
        return connected;
    }
    Vec2 size = ScreenSize::Of(world).size;
    return { Display { static_cast<int>(size.x), static_cast<int>(size.y) } };
}

std::optional<Vec2> DisplayOutputs::RenderingSize(World& world, int index) const
{
    // The main display follows the current screen size, even if Activate stored another size in
    // its entry.
    if (index == 0) {
        return ScreenSize::Of(world).size;
    }
    if (index < 0 || index >= static_cast<int>(connected.size())) {
        return std::nullopt;
    }
    const Display& d = connected[static_cast<size_t>(index)];
    // Both sides must be set: 1280 by 0 falls back to the system size.
    if (d.renderingWidth > 0 && d.renderingHeight > 0) {
        return Vec2 { static_cast<float>(d.renderingWidth), static_cast<float>(d.renderingHeight) };
    }
    return Vec2 { static_cast<float>(d.systemWidth), static_cast<float>(d.systemHeight) };
}

bool DisplayOutputs::Activate(World& world, int index, int width, int height, int rate)
{
    // Index 0 passes even with an empty list, since the next step creates its entry.
    if (index > 0 && index >= static_cast<int>(connected.size())) {
        Log::Error("[DisplayOutputs] no display " + std::to_string(index) + " to activate");
        return false;
    }
    if (connected.empty()) {
        connected = Connected(world);
    }
    Display& d = connected[static_cast<size_t>(index)];
    d.renderingWidth = width;
    d.renderingHeight = height;
    d.refreshRate = rate;
    d.active = true;
    return true;
}

void DisplayOutputs::Plug(World& world, Display display)
{
    // The main display is listed first, so the new one is never taken for it.
    if (connected.empty()) {
        connected = Connected(world);
    }
    connected.push_back(display);
}

bool DisplayOutputs::Unplug(int index)
{
    if (index <= 0 || index >= static_cast<int>(connected.size())) {
        return false;
    }
    // Later displays move down by one: after unplugging 1 of 0, 1, 2, the old display 2 answers to
    // index 1.
    connected.erase(connected.begin() + index);
    return true;
}

}
