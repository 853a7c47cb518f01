#include "engine/render/RenderRegistry.h"

#include "engine/core/World.h"

#include <memory>

namespace engine {

RenderRegistry& RenderRegistry::Of(World& world)
{
    if (auto* r = world.GetService<RenderRegistry>()) {
        return *r;
    }
    return world.SetService(std::make_shared<RenderRegistry>());
}

RenderRegistry* RenderRegistry::Find(World& world) { return world.GetService<RenderRegistry>(); }

}
