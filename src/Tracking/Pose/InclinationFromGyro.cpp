/*
 * Derives a pitch in degrees from gravity on each update, using one axis chosen by the screen
 * orientation together with the z axis.
 */
#include "Tracking/Pose/InclinationFromGyro.h"

#include "engine/core/Input.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/World.h"
#include "engine/platform/Gyroscope.h"

#include <cmath>

namespace Pose {

void InclinationFromGyro::OnEnable()
{
    engine::Gyroscope* gyro = GetWorld().GetService<engine::Gyroscope>();
    if (gyro) {
        gyro->SetEnabled(true);
    }
    // Set from support when the component is enabled, not again in Update. MediaPipeManager
    // replaces its configured pitch only while this holds.
    isGyroAvailable = gyro && gyro->IsSupported();
}

void InclinationFromGyro::Update()
{
    // A switched-on gyroscope knows gravity apart from the device's own
    // jolts; without one the accelerometer's reading has both.
    const engine::Gyroscope* gyro = GetWorld().GetService<engine::Gyroscope>();
    const engine::Vec3 g = gyro && gyro->IsEnabled() ? gyro->Gravity() : GetWorld().GetInput().acceleration;
    float c = -g.y;
    switch (engine::ScreenSize::Of(GetWorld()).Orientation()) {
    case engine::ScreenOrientation::Portrait:
        c = g.x;
        break;
    case engine::ScreenOrientation::PortraitUpsideDown:
        c = -g.x;
        break;
    case engine::ScreenOrientation::LandscapeRight:
        c = g.y;
        break;
    default:
        break;
    }
    // Gravity wholly on the chosen axis (c = 1, z = 0) gives 90 - 90 = 0 degrees; with c = 0 and z
    // = -1 it gives -90.
    inclinationDeg = std::atan2(c, -g.z) * 57.29578f - 90.0f;
}

}
