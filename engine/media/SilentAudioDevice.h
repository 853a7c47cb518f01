#pragma once

#include "engine/media/AudioDevice.h"

#include <cstdint>
#include <vector>

namespace engine {

// Consumes the mixer's output without playing it, by exactly the frame
// loop's time: deltas are summed in microsecond ticks and turned into sample
// frames by rounding the running total, so 50 frames of 0.02 s move a 48 kHz
// mixer by exactly 48000 frames.
class SilentAudioDevice final : public AudioDevice {
public:
    explicit SilentAudioDevice(AudioMixer& mixer);

    bool IsSilent() const override { return true; }
    void Advance(float deltaSeconds) override;

private:
    AudioMixer& mixer_;
    int64_t ticks_ { 0 };
    int64_t framesDone_ { 0 };
    std::vector<float> scratch_;
};

}
