/*
 * Finds the look for a camera from the volume on its own object; the returned pointer does not
 * share ownership.
 */
#include "engine/render/PostProcess.h"

#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace engine {

const PostProcessProfile* PostProcessVolume::Of(const Camera& camera)
{
    auto* volume = camera.Owner().GetComponent<PostProcessVolume>();
    return volume && volume->IsEnabled() && volume->profile ? volume->profile.get() : nullptr;
}

}
