#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The body-pose detector as the camera pose tracker sees it: something that,
// once started, delivers per processed frame the landmarks of the people it
// found, in the 33-landmark layout (0 the nose, 15 the left wrist, 16 the
// right wrist), with x and y in 0..1 of the image.
//
// WARNING: results arrive on the detector's own thread. A handler copies
// what it needs under a lock and touches no scene object.
namespace Pose {

inline constexpr int LandmarkCount = 33;

struct NormalizedLandmark {
    float x { 0.0f };
    float y { 0.0f };
    float z { 0.0f };
    // The detector's presence score; none when it gave none.
    std::optional<float> presence;
};
using NormalizedLandmarks = std::vector<NormalizedLandmark>;

// One processed frame: a pose per person found, none when nobody was seen.
struct PoseLandmarkerResult {
    std::vector<NormalizedLandmarks> poses;
    int64_t timestampMs { 0 };
};

class PoseDetector {
public:
    using ResultCallback = std::function<void(const PoseLandmarkerResult&)>;

    virtual ~PoseDetector() = default;

    // Starts delivering results to `callback` on the detector's thread;
    // false (with a log line) when the detector cannot run.
    virtual bool Start(ResultCallback callback) = 0;
    // Stops and waits for the detector's thread: no callback runs after it.
    virtual void Stop() = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual bool IsRunning() const = 0;
};

}
