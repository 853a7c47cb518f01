/*
 * Keeps component factories in one map per world, found through the world's service lookup and
 * keyed by type name.
 */
#include "engine/assets/ComponentRegistry.h"

#include "engine/core/World.h"

namespace engine {

ComponentRegistry& ComponentRegistry::Of(World& world) { return world.Service<ComponentRegistry>(); }

void ComponentRegistry::Register(World& world, std::string typeName, Factory create, Linker link)
{
    Of(world).Add(std::move(typeName), std::move(create), std::move(link));
}

void ComponentRegistry::Add(std::string typeName, Factory create, Linker link)
{
    entries_[std::move(typeName)] = Entry { std::move(create), std::move(link) };
}

// The pointer leads into the map's own entry, so a later Add of that type changes what it shows.
const ComponentRegistry::Entry* ComponentRegistry::Find(std::string_view typeName) const
{
    auto it = entries_.find(typeName);
    return it == entries_.end() ? nullptr : &it->second;
}

}
