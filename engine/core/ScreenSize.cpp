/*
 * Orientation prefers an explicitly set value and otherwise goes by the screen's shape, where a
 * square counts as portrait.
 */
#include "engine/core/ScreenSize.h"

#include "engine/core/World.h"

namespace engine {

ScreenSize& ScreenSize::Of(World& world) { return world.Service<ScreenSize>(); }

ScreenOrientation ScreenSize::Orientation() const
{
    if (orientation) {
        return *orientation;
    }
    return size.y < size.x ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

}
