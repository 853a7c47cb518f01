#include "engine/assets/ComponentRegistry.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Of(World& world) { return world.Service<ComponentRegistry>(); }

void ComponentRegistry::Register(std::string typeName, Factory create, Linker link)
{
    World* world = World::Current();
    if (!world) {
        Log::Error("[GltfImporter] No world to register component type " + typeName + " in");
        return;
    }
    Of(*world).Add(std::move(typeName), std::move(create), std::move(link));
}

void ComponentRegistry::Add(std::string typeName, Factory create, Linker link)
{
    entries_[std::move(typeName)] = Entry { std::move(create), std::move(link) };
}

const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view typeName) const
{
    auto it = entries_.find(typeName);
    return it == entries_.end() ? nullptr : &it->second;
}

}
