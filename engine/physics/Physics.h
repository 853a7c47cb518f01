#pragma once

#include "engine/physics/PhysicsWorld.h"

namespace engine {

// Queries on the current world's physics; a world without any collider yet hits nothing.
namespace Physics {

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask = AllLayers, bool hitTriggers = false);
std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask = AllLayers, bool hitTriggers = false);

}

}
