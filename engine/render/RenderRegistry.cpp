/*
 * Fetches a world's draw lists: Of for joining them, Find for leaving, which may return null.
 */
#include "engine/render/RenderRegistry.h"

#include "engine/core/World.h"

#include <memory>

namespace engine {

RenderRegistry& RenderRegistry::Of(World& world) { return world.Service<RenderRegistry>(); }

RenderRegistry* RenderRegistry::Find(World& world) { return world.GetService<RenderRegistry>(); }

}
