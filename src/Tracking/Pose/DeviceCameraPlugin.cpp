/*
 * Looks up a camera's field of view in the current world's image source; a missing world, a
 * missing source and an index outside the camera list all end in the same logged error and an
 * empty result.
 */
#include "Tracking/Pose/DeviceCameraPlugin.h"

#include "Tracking/Pose/ImageSource.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace Pose {

std::optional<engine::Vec2> DeviceCameraPlugin::GetCameraFieldOfView(const std::string&, int cameraIndex)
{
    auto* world = engine::World::Current();
    auto source = world ? ImageSourceProvider::Of(*world).currentSource : nullptr;
    if (!source || cameraIndex < 0 || cameraIndex >= static_cast<int>(source->Cameras().size())) {
        engine::Log::Error("[DeviceCameraPlugin] no camera " + std::to_string(cameraIndex));
        return std::nullopt;
    }
    return source->Cameras()[static_cast<size_t>(cameraIndex)].fieldOfView;
}

}
