/*
 * Lists the displays from connected when it is filled, otherwise makes up one from the world's
 * screen size without storing it there.
 */
#include "engine/platform/DisplayOutputs.h"

#include "engine/core/ScreenSize.h"
#include "engine/core/World.h"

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

}
