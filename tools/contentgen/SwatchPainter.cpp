/*
 * Computes paint swatches pixel by pixel and lays finished swatches out on one sheet. Paint
 * reduces each pixel to a position t along a slanting axis, blends the paint's colours by it, then
 * adds the reflection and the flakes, converting to bytes only at the end. Sheet works on images
 * alone and knows nothing of paints.
 */
#include "contentgen/SwatchPainter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tools {

namespace {

// A small integer hash: stable flake positions without a random generator.
float Hash(uint32_t x, uint32_t y)
{
    // Unsigned arithmetic wraps by definition, so the result is the same on every platform. The
    // low 24 bits, which a float holds exactly, are scaled to 0 to 1 inclusive.
    uint32_t h = x * 374761393u + y * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

uint8_t Byte(float v)
{
    // Clamped first because highlights can push a channel above 1, which would not fit a byte.
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}

engine::Image SwatchPainter::Paint(const ContentSource::Paint& paint, int size)
{
    engine::Image image;
    image.width = size;
    image.height = size;
    image.pixels.resize(static_cast<size_t>(size) * size * 4);
    const glm::vec3 base(paint.baseColor);
    const glm::vec3 lift(paint.colorFresnel);
    const glm::vec3 sink(paint.colorFresnel2);
    const glm::vec3 flakes(paint.colorFlakes);
    const float metal = std::clamp(paint.metallic, 0.0f, 1.0f);
    const float gloss = std::clamp(paint.glossiness, 0.0f, 1.0f) * std::clamp(paint.clearCoat, 0.0f, 1.0f);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            // Position across the panel's curve, light from the top left.
            const float t = std::clamp(0.35f * u + 0.65f * v, 0.0f, 1.0f);
            // At t = 0 the colour is 55 % lift, and at t = 1 it is 75 % sink.
            glm::vec3 c = glm::mix(base, lift, 0.55f * std::pow(1.0f - t, 3.0f));
            c = glm::mix(c, sink, 0.75f * t * t);
            // The clear coat's reflection of a soft box.
            const float band = std::exp(-std::pow((t - 0.24f) / 0.07f, 2.0f));
            c += glm::vec3(0.32f * gloss * band);
            // Metallic grain and the odd bright flake.
            const float n = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            c *= 1.0f + metal * 0.07f * (n - 0.5f);
            // The high power leaves only rare bright pixels: 0.9 gives about 0.015, 0.99 about
            // 0.67.
            const float sparkle = std::pow(n, 40.0f) * metal * (1.0f - 0.6f * t);
            c = glm::mix(c, flakes, std::clamp(sparkle * 1.6f, 0.0f, 1.0f));
            uint8_t* px = image.pixels.data() + (static_cast<size_t>(y) * size + x) * 4;
            px[0] = Byte(c.x);
            px[1] = Byte(c.y);
            px[2] = Byte(c.z);
            px[3] = 255;
        }
    }
    return image;
}

engine::Image SwatchPainter::Sheet(const std::vector<engine::Image>& swatches, int columns)
{
    constexpr int Gap = 8;
    int cell = 0;
    for (const auto& s : swatches) {
        cell = std::max({ cell, s.width, s.height });
    }
    // Keeps the division and remainder below from having a zero divisor.
    columns = std::max(columns, 1);
    // Rounds up: 12 swatches in 5 columns give 16 / 5 = 3 rows.
    const int rows = static_cast<int>((swatches.size() + columns - 1) / columns);
    engine::Image sheet;
    sheet.width = Gap + columns * (cell + Gap);
    sheet.height = Gap + std::max(rows, 1) * (cell + Gap);
    sheet.pixels.assign(static_cast<size_t>(sheet.width) * sheet.height * 4, 0);
    for (size_t i = 0; i < sheet.pixels.size(); i += 4) {
        sheet.pixels[i] = sheet.pixels[i + 1] = sheet.pixels[i + 2] = 150;
        sheet.pixels[i + 3] = 255;
    }
    for (size_t i = 0; i < swatches.size(); ++i) {
        const auto& s = swatches[i];
        // With cells of 128 and 5 columns, swatch 7 lands in column 2, row 1, at x 280 and y 144.
        const int ox = Gap + static_cast<int>(i % columns) * (cell + Gap);
        const int oy = Gap + static_cast<int>(i / columns) * (cell + Gap);
        for (int y = 0; y < s.height; ++y) {
            std::copy_n(s.PixelAt(0, y), s.Stride(), sheet.pixels.data() + (static_cast<size_t>(oy + y) * sheet.width + ox) * 4);
        }
    }
    return sheet;
}

}
