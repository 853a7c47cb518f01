#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace engine {

class Component;
class ComponentData;
class SceneObject;
class World;

// Turns the component records of a model's node extras into components. A
// world service: each type registers its own factory (the engine's
// Animator::Register, the showroom's types at start), and a test can
// register types of its own.
//
// Instantiating a model runs the factories once its whole node tree exists,
// in two passes: first every `create` (node references already resolve),
// then every `link`, when every component of the model exists, for
// references to other components. An unknown type is logged
// ("[GltfImporter] ... unknown component type ...") and skipped.
class ComponentRegistry {
public:
    // Adds the component to the object and returns it; null when the data
    // cannot make one (the factory logs why).
    using Factory = std::function<Component*(SceneObject& object, const ComponentData& fields)>;
    using Linker = std::function<void(Component& component, const ComponentData& fields)>;

    struct Entry {
        Factory create;
        Linker link;
    };

    // The world's registry, made and registered as a service when missing.
    static ComponentRegistry& Of(World& world);
    // Registers in that world's registry, whichever world is current; a
    // second registration of a type replaces the first.
    static void Register(World& world, std::string typeName, Factory create, Linker link = {});

    void Add(std::string typeName, Factory create, Linker link = {});
    const Entry* Find(std::string_view typeName) const;

private:
    std::map<std::string, Entry, std::less<>> entries_;
};

}
