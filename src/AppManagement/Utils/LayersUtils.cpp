/*
 * Sets layers on object trees and does bit arithmetic on layer numbers and masks.
 */
#include "AppManagement/Utils/LayersUtils.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace Utils {

void LayersUtils::SetLayerRecursively(engine::SceneObject& object, int layer)
{
    object.SetLayer(layer);
    for (auto* child : object.ChildrenSnapshot()) {
        SetLayerRecursively(*child, layer);
    }
}

int LayersUtils::LayermaskToLayer(int mask)
{
    if (mask <= 0) {
        return -1;
    }
    int layer = -1;
    // Counts the shifts until nothing is left: mask 8 takes four passes, from -1 up to 3.
    for (unsigned m = static_cast<unsigned>(mask); m; m >>= 1) {
        ++layer;
    }
    return layer;
}

void LayersUtils::RemoveLayer(engine::SceneObject& object, int layer)
{
    engine::Log::Info("[LayersUtils] Remove layer : " + std::to_string(layer) + " of " + object.Name());
    if (layer >= 0 && layer < 32) {
        object.SetLayer(object.Layer() & ~(1 << layer));
    }
}

void LayersUtils::RemoveLayerInCullingMask(engine::Camera& camera, int layer)
{
    // The range check keeps the shift within 32 bits, and the unsigned 1 lets layer 31 reach the
    // top bit.
    if (layer >= 0 && layer < 32) {
        camera.cullingMask &= ~(1u << layer);
    }
}

}
