#pragma once

#include <optional>
#include <string>

namespace Orvalis::Tracking {

// One body tracker of the installation. Tracker 0 is the camera pose
// model's: its MediaPipe* fields say which device camera it reads and with
// which field of view. A `Type` of "VRPN" switches the portal to VRPN
// tracking. A new record is all zero with no strings.
struct BodyTrackerConfig {
    std::optional<std::string> Type;
    int SystemId { 0 };
    int SensorId { 0 };
    float Angle { 0.0f }; // degrees
    float Pitch { 0.0f }; // degrees
    // The sensor's position, metres.
    float OffsetX { 0.0f };
    float OffsetY { 0.0f };
    float OffsetZ { 0.0f };
    float TrackingAreaWidth { 0.0f };
    float TrackingAreaDepth { 0.0f };
    float TrackingAreaHorizontalOffset { 0.0f };
    bool Interpolation { false };
    std::optional<std::string> MacAdressForUDP;
    std::optional<std::string> ComputerNameForUDP;
    int MediaPipeCameraId { 0 };
    int MediaPipeCameraResolutionWidth { 0 };
    int MediaPipeCameraResolutionHeight { 0 };
    float MediaPipeCameraHorizontalFOV { 0.0f }; // degrees
    float MediaPipeCameraVerticalFOV { 0.0f }; // degrees
    int MediaPipeModelComplexity { 0 };
    float MediaPipeSmoothFactor { 0.0f };

    friend bool operator==(const BodyTrackerConfig&, const BodyTrackerConfig&) = default;
};

}
