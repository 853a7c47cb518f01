#pragma once

#include "engine/ar/ARTypes.h"
#include "engine/core/Component.h"

namespace engine {

// The environment depth the session is asked for (what the depth setting
// sets) and what the device gives: the requested mode where the device has
// depth, disabled where it has none.
class AROcclusionManager : public Component {
public:
    EnvironmentDepthMode requestedEnvironmentDepthMode { EnvironmentDepthMode::Disabled };
    bool environmentDepthTemporalSmoothingRequested { false };

    EnvironmentDepthMode CurrentEnvironmentDepthMode() const;
    bool EnvironmentDepthTemporalSmoothingEnabled() const;
};

}
