#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

// A block of pixels: x from the left column, y from the top row.
struct PixelRect {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// An RGBA8 picture in memory: 4 bytes a pixel, rows stored top row first,
// no padding between rows. Video frames arrive in this form for the texture
// upload, so a GL upload must flip rows (or the UVs) for bottom-left origin.
struct Image {
    int width { 0 };
    int height { 0 };
    std::vector<uint8_t> pixels;

    bool IsEmpty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    size_t Stride() const { return static_cast<size_t>(width) * 4; }
    // The pixel at (x, y), y counted from the top row.
    const uint8_t* PixelAt(int x, int y) const { return pixels.data() + static_cast<size_t>(y) * Stride() + static_cast<size_t>(x) * 4; }
};

}
