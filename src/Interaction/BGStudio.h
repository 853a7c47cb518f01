#pragma once

#include "engine/core/Component.h"

// Keeps the studio backdrop at the height and scale of the content root, so
// the car always stands on it, and never shrinks it below MinScale.
class BGStudio : public engine::Component {
public:
    bool followScale { false };
    bool followY { false };

    static constexpr float MinScale = 0.3f;

protected:
    void Update() override;
};
