#pragma once

#include "engine/core/Math.h"

#include <vector>

namespace engine {

class SceneObject;
class World;

// The room the simulated device stands in, in session space: a box centred
// on the origin whose floor is at height 0. The floor is what plane
// detection finds; the whole room is what the simulated camera sees.
struct VirtualRoom {
    float width { 6.0f };  // along x
    float length { 6.0f }; // along z
    float height { 2.6f };
    // Plane detection and the floor's tiles share this grid.
    float cellSize { 0.5f };

    // A box standing on the floor (a parcel, a suitcase): something in the
    // room to look at and measure. It is part of the picture only; plane
    // detection still finds the floor alone.
    struct Box {
        Vec3 base { 0.0f };   // centre of its bottom face
        Vec3 size { 0.4f, 0.3f, 0.3f };
        float yaw { 0.0f };   // degrees about +y
        Vec3 color { 0.62f, 0.45f, 0.28f };
    };
    std::vector<Box> boxes;

    Vec2 FloorMin() const { return { -width * 0.5f, -length * 0.5f }; }
    Vec2 FloorMax() const { return { width * 0.5f, length * 0.5f }; }

    // Builds the room's floor (tiled texture), walls and ceiling as objects on
    // `layer`, unlit so they read as a camera picture whatever the scene's lights.
    SceneObject& Build(World& world, int layer) const;
};

}
