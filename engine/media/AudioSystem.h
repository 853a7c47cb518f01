#pragma once

#include "engine/media/AudioDevice.h"
#include "engine/media/AudioMixer.h"

#include <cstdint>
#include <memory>

namespace engine {

class Time;
class World;

// The audio of one world: its mixer and the device that plays it, kept as a
// world service. It starts with the silent device, whose time moves with
// the frame loop (headless runs, tests); the platform installs a real
// output when the player runs in a window (SdlAudioDevice::Install).
class AudioSystem {
public:
    explicit AudioSystem(int sampleRate = AudioMixer::DefaultSampleRate);
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    static AudioSystem& Of(World& world);

    AudioMixer& Mixer() { return mixer_; }
    AudioDevice& Device() { return *device_; }
    // Replaces the output; the old device is closed first.
    void SetDevice(std::unique_ptr<AudioDevice> device);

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
