#pragma once

namespace engine {
class SceneObject;
class Camera;
}

namespace Utils {

// Layers are numbers 0 to 31; a layer mask has bit n set for layer n.
class LayersUtils {
public:
    // The object and all its descendants, depth first.
    static void SetLayerRecursively(engine::SceneObject& object, int layer);
    // Index of the highest set bit; -1 for an empty or negative mask.
    static int LayermaskToLayer(int mask);
    // Clears bit `layer` of the object's layer number itself (not a mask).
    static void RemoveLayer(engine::SceneObject& object, int layer);
    static void RemoveLayerInCullingMask(engine::Camera& camera, int layer);
};

}
