#include "engine/core/ScreenSize.h"

#include "engine/core/World.h"

namespace engine {

ScreenSize& ScreenSize::Of(World& world) { return world.Service<ScreenSize>(); }

ScreenOrientation ScreenSize::Orientation() const
{
    if (orientation) {
        return *orientation;
    }
    return size.x > size.y ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

bool ScreenSize::IsLandscape() const
{
    const ScreenOrientation o = Orientation();
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

}
