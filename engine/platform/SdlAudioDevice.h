#pragma once

#include "engine/media/AudioDevice.h"

#include <cstdint>
#include <memory>
#include <string>

namespace engine {

class World;

// The SDL2 audio output: a device whose callback pulls from an AudioMixer.
// SDL headers stay in the source file.
class SdlAudioDevice final : public AudioDevice {
public:
    // Null when SDL has no real output (no driver, or the dummy or disk
    // driver), with the reason in `error`.
    static std::unique_ptr<SdlAudioDevice> Open(AudioMixer& mixer, std::string& error);
    ~SdlAudioDevice() override;

    bool IsSilent() const override { return false; }
    void Advance(float) override { }

    // Gives the world's audio the SDL output: the player's part in a window.
    // False, keeping the silent device with an info line, when SDL has no
    // real output (SDL's dummy and disk drivers count as none, since they
    // would move time by the wall clock instead of the frame loop).
    static bool Install(World& world);

private:
    SdlAudioDevice(AudioMixer& mixer, uint32_t id);
    static void Callback(void* self, uint8_t* stream, int bytes);

    AudioMixer& mixer_;
    uint32_t id_ { 0 };
};

}
