#include "engine/core/ScreenSize.h"

#include "engine/core/World.h"

namespace engine {

ScreenSize& ScreenSize::Of(World& world) { return world.Service<ScreenSize>(); }

}
