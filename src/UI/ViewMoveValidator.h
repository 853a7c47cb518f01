#pragma once

#include "UI/TutoValidator.h"

// The car-control hint's goal: the car was moved, turned and scaled, all
// three, since the controller last cleared the gestures' usage flags.
class ViewMoveValidator : public TutoValidator {
public:
    bool Validate() override;
};
