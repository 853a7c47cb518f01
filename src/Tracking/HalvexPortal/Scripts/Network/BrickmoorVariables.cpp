/*
 * Looks up the BrickmoorVariables through the given world's own service store.
 */
#include "Tracking/HalvexPortal/Scripts/Network/BrickmoorVariables.h"

#include "engine/core/World.h"

namespace Orvalis {

BrickmoorVariables& BrickmoorVariables::Of(engine::World& world) { return world.Service<BrickmoorVariables>(); }

}
