#pragma once

#include "Tracking/HalvexPortal/Scripts/Tracking/BodyTrackerConfig.h"

#include "engine/core/Component.h"

#include <optional>
#include <vector>

namespace Orvalis {

// Moves the player skeleton from the tracking hub's bodies. For now it holds
// only what the portal set-up fills in before its first frame; the update
// itself comes with the rest of the component.
class HalvexPortalUpdatePlayerFromTracking : public engine::Component {
public:
    // Depth, metres, at which the distance warning is fully shown.
    float warningZStart { -0.3f };
    // The installation's body trackers; nothing when the configuration has none.
    std::optional<std::vector<Orvalis::Tracking::BodyTrackerConfig>> trackerList;
    // The widest wall of this system, metres.
    float wallWidth { 0.0f };
};

}
