#pragma once

#include <cmath>
#include <cstdint>

namespace engine {

// Frame time, kept in integer ticks so that sums of frame times are exact and
// every timed behaviour is repeatable under a fixed test delta.
class Time {
public:
    static constexpr int64_t TicksPerSecond = 1'000'000;
    static constexpr int64_t FixedStepTicks = 20'000; // 0.02 s physics step

    static int64_t ToTicks(float seconds) { return std::llround(static_cast<double>(seconds) * TicksPerSecond); }
    static float ToSeconds(int64_t ticks) { return static_cast<float>(static_cast<double>(ticks) / TicksPerSecond); }

    // Scaled time.
    float time() const { return ToSeconds(ticks_); }
    float deltaTime() const { return ToSeconds(deltaTicks_); }
    int64_t Ticks() const { return ticks_; }
    int64_t DeltaTicks() const { return deltaTicks_; }
    float timeScale() const { return timeScale_; }
    void SetTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }

    // Unscaled time.
    float unscaledTime() const { return ToSeconds(unscaledTicks_); }
    float unscaledDeltaTime() const { return ToSeconds(unscaledDeltaTicks_); }
    int64_t UnscaledTicks() const { return unscaledTicks_; }
    float realtimeSinceStartup() const { return unscaledTime(); }

    float fixedDeltaTime() const { return ToSeconds(FixedStepTicks); }
    // Number of the frame being run; 0 before the first one.
    uint64_t frameCount() const { return frameCount_; }
    // Target frame rate the player paces itself to (-1: the platform default).
    int targetFrameRate { -1 };
    // A fixed frame clock: above 0, every frame advances time by
    // 1 / captureFramerate s whatever the wall clock did, so a recording of
    // numbered frames plays back at that rate. 0 lets time run free.
    int captureFramerate { 0 };

    // Called by the runtime at the start of a frame.
    void BeginFrame(int64_t unscaledDelta)
    {
        unscaledDeltaTicks_ = unscaledDelta;
        unscaledTicks_ += unscaledDelta;
        deltaTicks_ = timeScale_ == 1.0f ? unscaledDelta : std::llround(static_cast<double>(unscaledDelta) * timeScale_);
        ticks_ += deltaTicks_;
        fixedAccumulator_ += deltaTicks_;
        ++frameCount_;
    }
    // True while another physics step is due this frame; consumes it.
    bool TakeFixedStep()
    {
        if (fixedAccumulator_ < FixedStepTicks) {
            return false;
        }
        fixedAccumulator_ -= FixedStepTicks;
        return true;
    }

private:
    int64_t ticks_ { 0 };
    int64_t deltaTicks_ { 0 };
    int64_t unscaledTicks_ { 0 };
    int64_t unscaledDeltaTicks_ { 0 };
    int64_t fixedAccumulator_ { 0 };
    uint64_t frameCount_ { 0 };
    float timeScale_ { 1.0f };
};

}
