#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"

#include "engine/core/World.h"

#include <memory>

namespace Orvalis {

HalvexPortalPlugin::Shared& HalvexPortalPlugin::SharedOf(engine::World& world) { return world.Service<Shared>(); }

}
