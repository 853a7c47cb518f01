#pragma once

#include "engine/core/Math.h"

#include <algorithm>
#include <vector>

namespace engine {

class Camera;
class Light;
class LineRenderer;
class MeshRenderer;
class Outline;
class World;

// What there is to draw in one world: the components add themselves in
// OnEnable and leave in OnDisable, so the renderer never walks the scene.
class RenderRegistry {
public:
    static RenderRegistry& Of(World& world);
    // The registry when one exists; never creates it (for shutdown paths).
    static RenderRegistry* Find(World& world);

    template<typename T>
    static void Add(std::vector<T*>& list, T* item)
    {
        if (std::find(list.begin(), list.end(), item) == list.end()) {
            list.push_back(item);
        }
    }
    template<typename T>
    static void Remove(std::vector<T*>& list, T* item)
    {
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }

    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> meshRenderers;
    std::vector<Light*> lights;
    std::vector<LineRenderer*> lineRenderers;
    std::vector<Outline*> outlines;
};

}
