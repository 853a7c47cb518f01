/*
 * Draws a small synthetic road scene for each selling point and supplies the names its video and
 * picture go by. The key fixes the hue, and the phase fixes the lamp position and progress bar, so
 * equal arguments give equal pixels. Draw works in floating-point colour and converts to bytes at
 * the end; PicturePng encodes one such frame.
 */
#include "samplegen/SellingPointArt.h"

#include "samplegen/TextureMaker.h"

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

struct Rgb {
    float r, g, b;
};

// A hue per selling point, stable across runs.
Rgb HueOf(const std::string& key)
{
    // A 32-bit FNV-1a hash, which relies on unsigned wraparound and, unlike std::hash, does not
    // depend on the standard library.
    std::uint32_t h = 2166136261u;
    for (const char c : key) {
        h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    }
    // The hue in sixths of the colour circle. A remainder of 90 gives t = 1.5, x = 0.5 and sector
    // 1, hence the colour (0.5, 1, 0).
    const float t = static_cast<float>(h % 360u) / 60.0f;
    const float x = 1.0f - std::abs(std::fmod(t, 2.0f) - 1.0f);
    const int sector = static_cast<int>(t) % 6;
    const Rgb table[6] = { { 1, x, 0 }, { x, 1, 0 }, { 0, 1, x }, { 0, x, 1 }, { x, 0, 1 }, { 1, 0, x } };
    return table[sector];
}

// Clamping matters because the lamp's glow and core can push a channel above 1; adding 0.5 rounds
// to the nearest step.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}

const std::vector<std::string>& SellingPointArt::Keys()
{
    static const std::vector<std::string> keys { "headlights", "wheels", "interior", "trunk", "roof", "rearlights" };
    return keys;
}

std::string SellingPointArt::VideoPath(const std::string& key) { return "videos/usp_" + key + ".mp4"; }

std::string SellingPointArt::PictureName(const std::string& key) { return "usp_" + key + "_picture"; }

std::vector<std::uint8_t> SellingPointArt::Draw(const std::string& key, int width, int height, float phase)
{
    const Rgb hue = HueOf(key);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
    // Phase 0 to 1 carries the lamp from 15% to 85% of the width.
    const float lampX = 0.15f + 0.7f * phase;
    const float lampY = 0.38f;
    const float horizon = 0.62f;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Sampled at pixel centres, with v growing downwards from the top row.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(width);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(height);
            float k;
            Rgb c;
            if (v < horizon) {
                // Sky: the hue deepening towards the top.
                k = 0.35f + 0.5f * (v / horizon);
                c = { hue.r * k, hue.g * k, hue.b * k };
            } else {
                // Road: dark grey with a dashed centre line.
                k = 0.16f + 0.08f * (v - horizon) / (1.0f - horizon);
                c = { k, k, k * 1.05f };
                // The line widens towards the viewer, from a half width of 0.01 at the horizon to
                // about 0.021 at the bottom. Dashes repeat every 0.05 of the height.
                const bool dash = std::abs(u - 0.5f) < 0.01f + 0.03f * (v - horizon) && std::fmod(v * 20.0f, 1.0f) < 0.5f;
                if (dash) {
                    c = { 0.85f, 0.85f, 0.8f };
                }
            }
            // The lamp: a white core in a glow of the hue.
            const float aspect = static_cast<float>(width) / static_cast<float>(height);
            // Scaling by the aspect ratio keeps the lamp round in images that are not square.
            const float d = std::hypot((u - lampX) * aspect, v - lampY);
            const float core = std::clamp(1.0f - d / 0.09f, 0.0f, 1.0f);
            const float glow = std::exp(-d * d / 0.04f) * 0.6f;
            c = { c.r + glow * (0.5f + hue.r * 0.5f) + core, c.g + glow * (0.5f + hue.g * 0.5f) + core,
                c.b + glow * (0.5f + hue.b * 0.5f) + core };
            // The progress bar along the bottom edge.
            if (v > 0.94f) {
                // Painted last, so the bar replaces road and glow instead of mixing with them.
                const bool filled = u <= phase;
                c = filled ? Rgb { 0.95f, 0.95f, 0.95f } : Rgb { 0.3f, 0.3f, 0.3f };
            }
            std::uint8_t* p = &pixels[static_cast<std::size_t>((y * width + x) * 4)];
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = 255;
        }
    }
    return pixels;
}

std::vector<std::uint8_t> SellingPointArt::PicturePng(const std::string& key, int width, int height)
{
    // Phase 0.5 puts the lamp in the middle and fills half the bar.
    return TextureMaker::EncodePng(Draw(key, width, height, 0.5f), width, height);
}

}
