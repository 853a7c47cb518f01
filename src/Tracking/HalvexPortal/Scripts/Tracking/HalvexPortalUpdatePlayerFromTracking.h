#pragma once

#include "Tracking/HalvexPortal/Scripts/Tracking/BodyTrackerConfig.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <optional>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Orvalis {

// Moves the player skeleton from the tracking hub's bodies. For now it holds
// only what the portal set-up, the split-screen managers and the
// third-person view set or read; the update itself comes with the rest of
// the component.
class HalvexPortalUpdatePlayerFromTracking : public engine::Component {
public:
    // Which tracked body drives the player.
    enum class TrackingRef {
        SinglePlayer = 0, // the body nearest the screen
        MedianPlayer = 1,
        SplitScreenLeftPlayer = 2, // the nearest body with its head at x < 0
        SplitScreenRightPlayer = 3, // the nearest body with its head at x >= 0
    };

    // Key of this system in the hub's dictionaries.
    int systemID { 0 };
    TrackingRef trackingMode { TrackingRef::SinglePlayer };
    // The distance-warning object.
    engine::Ref<engine::SceneObject> warningObject;
    // Depth, metres, at which the distance warning is fully shown.
    float warningZStart { -0.3f };
    // Lateral movement factor of the third-person view.
    float movementExtrapolation { 1.0f };
    // The installation's body trackers; nothing when the configuration has none.
    std::optional<std::vector<Orvalis::Tracking::BodyTrackerConfig>> trackerList;
    // The widest wall of this system, metres.
    float wallWidth { 0.0f };
};

}
