/*
 * Finds the arcade globals as a service of a world, the current one for Get.
 */
#include "Tracking/HalvexPortal/Scripts/Config/BrickmoorVariables.h"

#include "engine/core/World.h"

namespace Orvalis {

BrickmoorVariables& BrickmoorVariables::Of(engine::World& world) { return world.Service<BrickmoorVariables>(); }

BrickmoorVariables& BrickmoorVariables::Get() { return Of(*engine::World::Current()); }

}
