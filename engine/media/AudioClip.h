#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// A sound held in memory as interleaved stereo float samples, converted at
// load to the rate the mixer runs at. Clips are immutable once made and are
// shared (scenes, translation tables and voices hold the same clip).
class AudioClip {
public:
    AudioClip(std::string name, std::vector<float> stereoSamples, int sampleRate);

    // Reads a WAV or OGG Vorbis file (told apart by its content, not its
    // name) and converts it to stereo at `sampleRate`. Null on failure, with
    // the reason logged and, when asked, given in `error`.
    static std::shared_ptr<AudioClip> LoadFile(const std::filesystem::path& path, int sampleRate, std::string* error = nullptr);
    static std::shared_ptr<AudioClip> Decode(std::string name, std::span<const uint8_t> bytes, int sampleRate,
        std::string* error = nullptr);

    const std::string& name() const { return name_; }
    // Length in seconds.
    float length() const { return sampleRate_ > 0 ? static_cast<float>(static_cast<double>(frames()) / sampleRate_) : 0.0f; }
    int sampleRate() const { return sampleRate_; }
    int64_t frames() const { return static_cast<int64_t>(samples_.size() / 2); }
    const std::vector<float>& samples() const { return samples_; }

private:
    std::string name_;
    std::vector<float> samples_;
    int sampleRate_ { 0 };
};

}
