#pragma once

#include "engine/core/Component.h"

namespace Pose {

// The device's pitch from gravity, for the camera pose tracker. Gravity
// comes from the platform's gyroscope while it is on; a desktop has none,
// and the pitch then comes from the accelerometer's reading, which stays
// zero unless a platform or a test writes it.
class InclinationFromGyro : public engine::Component {
public:
    float inclinationDeg { 0.0f };
    bool isAvailable() const { return isGyroAvailable; }

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool isGyroAvailable { false };
};

}
