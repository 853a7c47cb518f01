#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

// Puts the simulated device's pose on its object, as local position and
// rotation under the AR origin, each frame before any component's frame step.
class ARTrackedPoseDriver : public Component {
public:
    void ApplyPose(const Pose& pose);

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}
