/*
 * Passes ray queries on to the PhysicsWorld of World::Current(), looked up afresh on each call;
 * without a current world or that service, Raycast returns false and leaves hit alone, and
 * RaycastAll returns an empty list.
 */
#include "engine/physics/Physics.h"

#include "engine/core/World.h"

namespace engine::Physics {

bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, uint32_t layerMask, bool hitTriggers)
{
    auto* world = World::Current();
    auto* physics = world ? world->GetService<PhysicsWorld>() : nullptr;
    return physics && physics->Raycast(ray, hit, maxDistance, layerMask, hitTriggers);
}

std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance, uint32_t layerMask, bool hitTriggers)
{
    auto* world = World::Current();
    auto* physics = world ? world->GetService<PhysicsWorld>() : nullptr;
    return physics ? physics->RaycastAll(ray, maxDistance, layerMask, hitTriggers) : std::vector<RaycastHit> {};
}

}
