#pragma once

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

#include <vector>

// The variants of a scene object, one per language: switching the language
// shows the language's variant and hides the others.
struct SceneObjectsArray {
    std::vector<engine::Ref<engine::SceneObject>> sceneObjects = std::vector<engine::Ref<engine::SceneObject>>(25);
};
