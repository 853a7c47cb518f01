#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/ScreenSize.h"

#include <optional>

namespace engine {
class Gyroscope;
}

namespace Orvalis {

// Turns its object with the device's gyroscope while the scene says the
// device is worn as a headset. The attitude at the moment the flag turns on
// is the reference: from then the object turns by how far the device has
// turned since.
class HalvexPortalGyroLook : public engine::Component {
public:
    // Takes the reference attitude, once per time the headset flag turns on.
    void init();
    void updateScreenOrientation();

    bool gyroIsAvailable { false };
    // The orientation last seen; none before the first frame.
    std::optional<engine::ScreenOrientation> currentOrientation;
    engine::Quat rotFix { HalfTurnForward };
    engine::Quat initRot { 1.0f, 0.0f, 0.0f, 0.0f };
    bool initialized { false };
    bool isHeadset { false };

    // 180 degrees about the forward axis (glm's order is w, x, y, z).
    static inline const engine::Quat HalfTurnForward { 0.0f, 0.0f, 0.0f, 1.0f };

protected:
    void Update() override;

private:
    // The platform's gyroscope, or none; read afresh, as a test may swap it.
    engine::Gyroscope* gyro() const;
};

}
