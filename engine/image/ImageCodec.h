#pragma once

#include "engine/image/Image.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace engine {

// PNG and JPG for Images (RGBA8, top row first), through stb_image and
// stb_image_write. Decoded pictures always come back as RGBA8. Failures are
// empty results with a log line naming the cause.
class ImageCodec {
public:
    static std::vector<uint8_t> EncodePng(const Image& image);
    // quality 1..100 (clamped); JPG has no alpha, so alpha is dropped.
    static std::vector<uint8_t> EncodeJpg(const Image& image, int quality = 90);
    static bool WritePng(const Image& image, const std::filesystem::path& path);
    static bool WriteJpg(const Image& image, const std::filesystem::path& path, int quality = 90);

    static std::optional<Image> Decode(std::span<const uint8_t> bytes);
    static std::optional<Image> Load(const std::filesystem::path& path);

    // Rows reversed in place (GL read-backs arrive bottom row first).
    static void FlipVertically(Image& image);
};

}
