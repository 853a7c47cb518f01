#pragma once

#include "engine/media/AudioDevice.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// The SDL2 side of audio: the output device whose callback pulls from an
// AudioMixer, and WAV decoding. SDL headers stay in the source file.
class SdlAudioDevice final : public AudioDevice {
public:
    // Null when SDL has no real output (no driver, or the dummy or disk
    // driver), with the reason in `error`.
    static std::unique_ptr<SdlAudioDevice> Open(AudioMixer& mixer, std::string& error);
    ~SdlAudioDevice() override;

    bool IsSilent() const override { return false; }
    void Advance(float) override { }

    // Decodes a RIFF WAVE file in memory to interleaved stereo floats at the
    // file's own rate. False with a reason on a bad or unsupported file.
    static bool DecodeWav(std::span<const uint8_t> bytes, std::vector<float>& stereo, int& sampleRate, std::string& error);

private:
    SdlAudioDevice(AudioMixer& mixer, uint32_t id);
    static void Callback(void* self, uint8_t* stream, int bytes);

    AudioMixer& mixer_;
    uint32_t id_ { 0 };
};

}
