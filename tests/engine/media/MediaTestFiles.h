#pragma once

#include "engine/image/Image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// Writers of small media files for the media tests: the files are made in
// the test, so no binary fixture has to be kept in the tree.
namespace media_test {

using Rgb = std::array<uint8_t, 3>;

// A fresh folder under the system's temporary folder, removed when dropped.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// Ten clearly different colours, one per frame of the test clip.
extern const std::vector<Rgb> TenColours;

// The middle pixel of `image` is `want` within the error of a lossy codec,
// and opaque.
testing::AssertionResult IsColour(const engine::Image& image, Rgb want);

// An MPEG-4 video of one solid colour per frame. Empty string on success,
// otherwise what went wrong.
std::string WriteSolidColourVideo(const std::filesystem::path& path, const std::vector<Rgb>& frameColours, int fps, int width,
    int height);

enum class WavSamples { U8, S16, F32 };
// A WAV file whose every sample of every channel is `level` (-1..1).
void WriteConstantWav(const std::filesystem::path& path, WavSamples kind, int channels, int rate, int frames, float level);

// An OGG Vorbis file of a sine tone. Empty string on success.
std::string WriteToneOgg(const std::filesystem::path& path, int channels, int rate, int frames);

void WriteBytes(const std::filesystem::path& path, const std::string& bytes);

}
