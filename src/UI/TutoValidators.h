#pragma once

#include "UI/TutoValidator.h"

#include "engine/core/Ref.h"

namespace engine {
class ARPlaneManager;
}

// The AR tutorial's goals and the driver-view hint's. Without a showroom
// controller each of them reports false.

// The car stands on a floor plane: the gestures made their first placement.
class ARCarPlacedValidator : public TutoValidator {
public:
    bool Validate() override;
};

// The AR session tracks at least one plane. The plane manager is the
// gestures' own, taken when the popup shows.
class ARPlanesDetectedValidator : public TutoValidator {
public:
    void OnPopupShown() override;
    bool Validate() override;

    engine::Ref<engine::ARPlaneManager> planeManager;
};

// The user has left the driver's seat.
class DriverViewExitHintValidator : public TutoValidator {
public:
    bool Validate() override;
};
