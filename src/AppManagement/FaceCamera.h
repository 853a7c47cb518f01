#pragma once

#include "engine/core/Component.h"

// Turns its object to face the main camera each frame.
class FaceCamera : public engine::Component {
public:
    // Keeps only the turn about the vertical axis.
    bool onlyY { false };

protected:
    void Update() override;
};
