/*
 * Registers a factory that adds a TrunkObject to a scene object and copies three fields from its
 * record; debugSpawn is false when the record does not give it.
 */
#include "BootOrganizer/TrunkObject.h"

#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/SceneObject.h"

void TrunkObject::Register(engine::World& world)
{
    engine::ComponentRegistry::Of(world).Add(
        "TrunkObject", [](engine::SceneObject& object, const engine::ComponentData& fields) -> engine::Component* {
            auto& o = object.AddComponent<TrunkObject>();
            o.itemId = fields.GetString("itemId");
            o.volume = fields.GetVec3("volume");
            o.debugSpawn = fields.GetBool("debugSpawn", false);
            return &o;
        });
}
