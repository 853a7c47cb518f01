#include "Tracking/Pose/InclinationFromGyro.h"

#include "engine/core/Input.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/World.h"

#include <cmath>

namespace Pose {

// No platform of this build reports a gyroscope.
void InclinationFromGyro::OnEnable() { isGyroAvailable = false; }

void InclinationFromGyro::Update()
{
    const engine::Vec3 g = GetWorld().GetInput().acceleration;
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
    inclinationDeg = std::atan2(c, -g.z) * 57.29578f - 90.0f;
}

}
