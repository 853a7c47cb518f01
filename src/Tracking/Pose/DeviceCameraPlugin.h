#pragma once

#include "engine/core/Math.h"

#include <optional>
#include <string>

namespace Pose {

// The field of view of a device camera, as the device reports it: here the
// current camera source's record of the camera at `cameraIndex` (the name
// is not used). None when the source has no such camera.
struct DeviceCameraPlugin {
    std::string PluginPackage;
    static std::optional<engine::Vec2> GetCameraFieldOfView(const std::string& cameraName, int cameraIndex);
};

}
