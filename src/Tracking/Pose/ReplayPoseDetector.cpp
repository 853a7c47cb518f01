/*
 * Supplies the results that the base class's worker thread delivers, either from a recording or
 * from a generator asked at a fixed step; an empty Next ends the run.
 */
#include "Tracking/Pose/ReplayPoseDetector.h"

#include <algorithm>

namespace Pose {

std::optional<ThreadedPoseDetector::Due> ReplayPoseDetector::Next()
{
    if (next_ >= file_.frames.size()) {
        return std::nullopt;
    }
    const PoseLandmarkerResult& frame = file_.frames[next_++];
    return Due { std::chrono::milliseconds(frame.timestampMs), frame };
}

std::optional<ThreadedPoseDetector::Due> ScriptedPoseDetector::Next()
{
    // The end is inclusive: a period of 100 ms and an end of 200 ms give results at 0, 100 and
    // 200. A zero period would never move at_ forward.
    if (at_ > end_ || period_.count() <= 0) {
        return std::nullopt;
    }
    Due due { at_, {} };
    if (auto pose = pose_(at_)) {
        due.result.poses.push_back(std::move(*pose));
    }
    at_ += period_;
    return due;
}

ScriptedPoseDetector::Generator ScriptedPoseDetector::Sweep(NormalizedLandmark from, NormalizedLandmark to, std::chrono::milliseconds duration)
{
    return [=](std::chrono::milliseconds at) -> std::optional<NormalizedLandmarks> {
        // At 500 ms of 1000, f is 0.5; later times hold it at 1.
        const float f = duration.count() > 0 ? std::clamp(static_cast<float>(at.count()) / static_cast<float>(duration.count()), 0.0f, 1.0f) : 1.0f;
        NormalizedLandmarks pose(LandmarkCount);
        pose[0] = { from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f, 0.0f, 1.0f };
        pose[15] = { pose[0].x + 0.2f, pose[0].y + 0.3f, 0.0f, 1.0f };
        pose[16] = { pose[0].x - 0.2f, pose[0].y + 0.3f, 0.0f, 1.0f };
        return pose;
    };
}

}
