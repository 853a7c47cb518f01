#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"

// Spins its object about its own axes.
// NOTE: the step is per frame, not per second, so the turning speed follows
// the frame rate (300 degrees a second at speed 5 and 60 frames a second).
class Rotate : public engine::Component {
public:
    float speed { 5.0f };
    engine::Vec3 axis { 0.0f };

protected:
    void Update() override;
};
