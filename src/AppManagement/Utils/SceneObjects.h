#pragma once

#include "engine/core/Math.h"

#include <string_view>

namespace engine {
class SceneObject;
}

namespace Utils {

// A world-space box: centre and half extents.
struct WorldBox {
    engine::Vec3 center { 0.0f };
    engine::Vec3 extents { 0.0f };
};

class SceneObjects {
public:
    // The first object named exactly `name`, depth first from the origin itself, inactive ones included.
    static engine::SceneObject* FindObjectInGrandChildren(engine::SceneObject& origin, std::string_view name);
    // Destroys every direct child; they still count until the end of the frame.
    static void DestroyChildren(engine::SceneObject& parent);
    // The world box over the eight transformed corners of every mesh below
    // the object (inactive ones included); a zero-size box at the object's
    // position when there is none.
    static WorldBox GetBoundsFromMesh(engine::SceneObject& object);
    // The box over the active mesh renderers below the object: their world
    // boxes, or with `local` their meshes' local boxes.
    static WorldBox GetBounds(engine::SceneObject& object, bool local);
};

}
