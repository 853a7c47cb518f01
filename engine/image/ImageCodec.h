#pragma once

#include "engine/image/Image.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

    // The longest side accepted. Decoded pictures cost 4 bytes a pixel, and a
    // phone kills an app that asks for gigabytes.
    static constexpr int MaxSide = 8192;

    // The one decode every picture from outside goes through (downloads,
    // bundles, glTF images, files). The header is read first: a header that
    // does not parse, a zero side or a side over MaxSide is refused before
    // any pixel is allocated. `source` names the picture (a path, a bundle
    // entry) in the error. Empty on failure with `error` set to a
    // "[ImageCodec] ..." line; nothing is logged, so it is safe on a worker.
    static std::optional<Image> Decode(std::span<const uint8_t> bytes, std::string_view source, std::string& error);
    // The same, logging the error.
    static std::optional<Image> Decode(std::span<const uint8_t> bytes, std::string_view source = {});
    // The file's path is the source.
    static std::optional<Image> Load(const std::filesystem::path& path);

    // Rows reversed in place (GL read-backs arrive bottom row first).
    static void FlipVertically(Image& image);

    // The smallest block holding every pixel whose alpha is above 0 (both
    // ends included); the whole picture when none is, or when it is empty.
    static PixelRect VisibleBounds(const Image& image);
    // A copy of `rect`, clipped to the picture; empty when nothing is left.
    static Image Crop(const Image& image, PixelRect rect);
    // A copy at another size, sampled bilinearly between pixel centres as a
    // filtered texture copy does; empty for an empty picture or size.
    static Image Scaled(const Image& image, int width, int height);
};

}
