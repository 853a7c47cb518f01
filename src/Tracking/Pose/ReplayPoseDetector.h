#pragma once

#include "Tracking/Pose/LandmarkFile.h"
#include "Tracking/Pose/ThreadedPoseDetector.h"

#include <functional>

namespace Pose {

// Stands in for a live detector: it delivers a recording's frames at their
// time stamps, on its own thread, and stops after the last one.
class ReplayPoseDetector : public ThreadedPoseDetector {
public:
    explicit ReplayPoseDetector(LandmarkFile file)
        : file_(std::move(file))
    {
    }
    // The thread reads the recording: it stops before the recording goes.
    ~ReplayPoseDetector() override { Stop(); }

protected:
    std::optional<Due> Next() override;
    bool Prepare() override
    {
        next_ = 0;
        return true;
    }

private:
    LandmarkFile file_;
    size_t next_ { 0 };
};

// A generator of poses by time, for scripted runs: `pose` gives the
// landmarks at a time (none: nobody seen), asked every `period`, up to `end`.
class ScriptedPoseDetector : public ThreadedPoseDetector {
public:
    using Generator = std::function<std::optional<NormalizedLandmarks>(std::chrono::milliseconds)>;

    ScriptedPoseDetector(Generator pose, std::chrono::milliseconds period, std::chrono::milliseconds end)
        : pose_(std::move(pose))
        , period_(period)
        , end_(end)
    {
    }
    ~ScriptedPoseDetector() override { Stop(); }

    // A nose at `from` moving evenly to `to` over `duration`, both wrists seen.
    static Generator Sweep(NormalizedLandmark from, NormalizedLandmark to, std::chrono::milliseconds duration);

protected:
    std::optional<Due> Next() override;

private:
    Generator pose_;
    std::chrono::milliseconds period_;
    std::chrono::milliseconds end_;
    std::chrono::milliseconds at_ { 0 };
};

}
