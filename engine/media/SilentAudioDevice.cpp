/*
 * Keeps playback time moving without sound by turning frame deltas into whole mixer frames and
 * discarding the mixed output.
 */
#include "engine/media/SilentAudioDevice.h"

#include "engine/media/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr int64_t TicksPerSecond = 1'000'000;
constexpr int64_t MaxBlockFrames = 4096;
}

SilentAudioDevice::SilentAudioDevice(AudioMixer& mixer)
    : mixer_(mixer)
{
}

void SilentAudioDevice::Advance(float deltaSeconds)
{
    // Written as a negation so that NaN is turned away too.
    if (!(deltaSeconds > 0.0f)) {
        return;
    }
    ticks_ += std::llround(static_cast<double>(deltaSeconds) * TicksPerSecond);
    const int64_t rate = mixer_.sampleRate();
    // Rounded from the running total, so rounding errors do not pile up: 16667 ticks at 48000 Hz
    // give 800 frames.
    const int64_t target = (ticks_ * rate + TicksPerSecond / 2) / TicksPerSecond;
    int64_t remaining = target - framesDone_;
    framesDone_ = target;
    while (remaining > 0) {
        int64_t block = std::min(remaining, MaxBlockFrames);
        scratch_.resize(static_cast<size_t>(block) * 2);
        mixer_.Mix(scratch_.data(), static_cast<int>(block));
        remaining -= block;
    }
}

}
