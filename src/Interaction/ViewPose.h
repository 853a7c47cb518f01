#pragma once

#include "engine/core/Math.h"

// A world position and rotation put aside by the view positioning, to be
// given back to the same object later.
struct ViewPose {
    engine::Vec3 position { 0.0f };
    engine::Quat rotation { 1.0f, 0.0f, 0.0f, 0.0f };
};
