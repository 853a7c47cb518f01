#pragma once

#include "engine/media/AudioDevice.h"
#include "engine/media/AudioMixer.h"

#include <cstdint>
#include <memory>

namespace engine {

class Time;
class World;

// The audio of one world: its mixer and the device that plays it, kept as a
// world service. The player registers one with a real device when it runs
// in a window; anywhere else (headless runs, tests) the first audio
// component makes a silent one, whose time moves with the frame loop.
class AudioSystem {
public:
    explicit AudioSystem(bool headless = true, int sampleRate = AudioMixer::DefaultSampleRate);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem& Of(World& world);

    AudioMixer& Mixer() { return mixer_; }
    AudioDevice& Device() { return *device_; }

    // Moves the device on by the frame's unscaled delta, once per frame
    // whichever audio component asks first (their late steps).
    void AdvanceFrame(const Time& time);

private:
    // Declared first so that it goes last: the device pulls from it.
    AudioMixer mixer_;
    std::unique_ptr<AudioDevice> device_;
    uint64_t advancedFrame_ { 0 };
};

}
