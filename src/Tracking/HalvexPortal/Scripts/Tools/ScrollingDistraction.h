#pragma once

#include "engine/core/Component.h"

namespace Orvalis {

// Scrolls one object towards the viewer between fixed depths: past the near
// end it reappears far away, past the far end it comes back as far inside
// as it overshot.
class ScrollingDistraction : public engine::Component {
public:
    void SetScrollSpeed(float newScrollSpeed) { speedScrolling = newScrollSpeed; }

    float speedScrolling { 0.0f }; // units per second

    static constexpr float NearEnd { -13.6f };
    static constexpr float FarEnd { 382.4f };
    static constexpr float Reentry { 185.9f };

protected:
    void Update() override;
};

}
