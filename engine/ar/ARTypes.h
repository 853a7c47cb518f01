#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <cstdint>

namespace engine {

class ARPlane;

// Where the AR framework stands on this device. The availability check
// walks None -> CheckingAvailability -> Unsupported | NeedsInstall | Ready;
// an install walks NeedsInstall -> Installing -> Ready; a running session
// walks Ready -> SessionInitializing -> SessionTracking and back to Ready
// when it stops.
enum class ARSessionState {
    None,
    Unsupported,
    CheckingAvailability,
    NeedsInstall,
    Installing,
    Ready,
    SessionInitializing,
    SessionTracking,
};

// The state's member name, as logs print it.
const char* ToString(ARSessionState state);

// What the simulated device answers to the availability check.
enum class ARAvailability { Supported, Unsupported, NeedsInstall };

// The occlusion manager's environment depth modes; the values are stored settings.
enum class EnvironmentDepthMode { Disabled = 0, Fastest = 1, Medium = 2, Best = 3 };

// What a raycast may hit, as flags.
enum class TrackableType : uint32_t {
    None = 0,
    PlaneWithinPolygon = 1, // inside the plane's detected outline
    PlaneWithinBounds = 2,  // inside the plane's bounding rectangle
    PlaneEstimated = 4,     // anywhere on the plane's infinite extension
    Planes = 7,
};
constexpr TrackableType operator|(TrackableType a, TrackableType b)
{
    return static_cast<TrackableType>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool HasAny(TrackableType set, TrackableType flags) { return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flags)) != 0; }

struct ARRaycastHit {
    uint64_t trackableId { 0 };
    // World pose on the hit surface: the position is the hit point, the rotation the plane's (up = its normal).
    Pose pose;
    float distance { 0.0f };
    TrackableType hitType { TrackableType::None };
    Ref<ARPlane> plane;
};

}
