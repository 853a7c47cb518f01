#pragma once

#include "engine/core/Component.h"

#include <string>

namespace engine {
class World;
}

// Gives a door its collider: when it starts, its own MeshCollider takes a
// copy of the mesh of the active scene object named `refObjectName`, so a
// tap on the door's hotspot layer hits the door's real shape. Without that
// object, or when it holds no mesh, the collider is left alone. An empty
// name takes the mesh the door itself draws.
class DoorCollider : public engine::Component {
public:
    // The layer a car's door and boot hotspots sit on, which the gestures'
    // door rays look at.
    static constexpr int HotspotLayer = 9;

    // Model record "DoorCollider": puts its node on the hotspot layer with a
    // collider of the node's own mesh.
    static void Register(engine::World& world);

    std::string refObjectName;

protected:
    void Start() override;
};
