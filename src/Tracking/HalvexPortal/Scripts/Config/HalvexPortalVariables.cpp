/*
 * Fetches the shared globals as a service of the given world, or of the current one.
 */
#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalVariables.h"

#include "engine/core/World.h"

namespace Orvalis {

HalvexPortalVariables& HalvexPortalVariables::Of(engine::World& world) { return world.Service<HalvexPortalVariables>(); }

HalvexPortalVariables& HalvexPortalVariables::Get() { return Of(*engine::World::Current()); }

}
