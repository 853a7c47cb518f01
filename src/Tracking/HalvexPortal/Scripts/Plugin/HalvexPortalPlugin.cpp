#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"

#include "engine/core/World.h"

#include <memory>

namespace Orvalis {

HalvexPortalPlugin::Shared& HalvexPortalPlugin::SharedOf(engine::World& world)
{
    if (auto* shared = world.GetService<Shared>()) {
        return *shared;
    }
    return world.SetService(std::make_shared<Shared>());
}

}
