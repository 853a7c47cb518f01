#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace tools {

// Encodes a short MPEG-4 clip from pictures drawn on demand, for the sample
// selling points. Kept small on purpose: the clips ship with the sample
// content and the showroom streams them from the content server.
class ClipWriter {
public:
    // RGBA rows, top row first, of frame `index`.
    using DrawFrame = std::function<std::vector<std::uint8_t>(int index)>;

    // Empty on success, otherwise what went wrong. Written through a
    // temporary file, so a reader never sees half a clip.
    static std::string Write(const std::filesystem::path& path, int width, int height, int fps, int frames, const DrawFrame& draw);
};

}
