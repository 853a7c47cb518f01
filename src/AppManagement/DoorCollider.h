#pragma once

#include "engine/core/Component.h"

#include <string>

// Gives a door its collider: when it starts, its own MeshCollider takes a
// copy of the mesh of the active scene object named `refObjectName`, so a
// tap on the door's hotspot layer hits the door's real shape. Without that
// object, or when it holds no mesh, the collider is left alone.
class DoorCollider : public engine::Component {
public:
    std::string refObjectName;

protected:
    void Start() override;
};
