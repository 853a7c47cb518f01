/*
 * Works out the depth mode in effect from the request, the component's enabled state and the
 * device's support; smoothing reads false whenever that mode is disabled.
 */
#include "engine/ar/AROcclusionManager.h"

#include "engine/ar/ARDevice.h"
#include "engine/core/World.h"

namespace engine {

EnvironmentDepthMode AROcclusionManager::CurrentEnvironmentDepthMode() const
{
    return IsEnabled() && ARDevice::Of(GetWorld()).depthSupported ? requestedEnvironmentDepthMode : EnvironmentDepthMode::Disabled;
}

bool AROcclusionManager::EnvironmentDepthTemporalSmoothingEnabled() const
{
    return environmentDepthTemporalSmoothingRequested && CurrentEnvironmentDepthMode() != EnvironmentDepthMode::Disabled;
}

}
