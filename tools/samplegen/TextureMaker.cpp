/*
 * Computes textures pixel by pixel from formulas and packs them as PNG in memory. MakePng picks a
 * formula by name, fills an RGBA buffer through Byte and passes it to EncodePng, where stb hands
 * the encoded bytes to WriteToVector. Grain comes from Noise, which blends Hash values taken at
 * the corners of a lattice cell.
 */
#include "samplegen/TextureMaker.h"

#include <stb_image_write.h> // PNG encoding

#include <algorithm>
#include <cmath>

namespace tools {

namespace {

// Repeatable value noise: the same inputs give the same texture on every
// machine, so regenerated bundles do not change.
float Hash(int x, int y, int seed)
{
    // Unsigned arithmetic wraps on overflow, which signed multiplication would not be allowed to
    // do.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u
        + static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // The low 16 bits give a value from 0 to 1, both ends included.
    return static_cast<float>(h & 0xFFFFu) / 65535.0f;
}

// Repeats every `period` cells on both axes, so a caller that spans a whole number of periods gets
// a texture that tiles. `period` must be above zero.
float Noise(float x, float y, int period, int seed)
{
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0), fy = y - static_cast<float>(y0);
    // `%` keeps the sign in C++, hence the second step: with period 64, cell -1 becomes 63 and
    // cell 64 becomes 0.
    auto at = [&](int i, int j) { return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
    // Smoothstep weights have zero slope at the cell borders, which hides the lattice.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Appends, so the output is complete whether the encoder delivers it in one piece or several.
void WriteToVector(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Clamping comes first because shades may pass 1; adding 0.5 rounds, so 0.5 becomes 128.
std::uint8_t Byte(float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

}

std::vector<std::uint8_t> TextureMaker::MakePng(const std::string& name, int size, glm::vec4 tint)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size * size * 4));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Texture space in [0, 1), sampled the same at every size.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
            // A name that matches no branch stays opaque white.
            glm::vec4 c(1.0f);
            if (name == "interior_fabric") {
                const float weave = 0.5f + 0.5f * std::sin(u * 2 * 3.14159265f * 48) * std::sin(v * 2 * 3.14159265f * 48);
                const float grain = Noise(u * 64, v * 64, 64, 1);
                const float k = 0.80f + 0.12f * weave + 0.10f * grain;
                c = glm::vec4(glm::vec3(tint) * k, 1.0f);
            } else if (name == "tyre_tread") {
                // The offset grows from 0 at mid-height to 3 at both edges, bending the 24 grooves
                // into a V; the first 18% of each repeat is darkened.
                const float groove = std::fmod(u * 24.0f + std::abs(v - 0.5f) * 6.0f, 1.0f) < 0.18f ? 0.55f : 1.0f;
                const float grain = Noise(u * 96, v * 96, 96, 2);
                const float k = (0.09f + 0.03f * grain) * groove;
                c = glm::vec4(k, k, k * 1.05f, 1.0f);
            } else if (name == "rim_metal" || name == "rim_sport") {
                // Few cells along u and many along v stretch the noise into streaks. The period
                // holds for v too, so the streaks repeat 64 times down the texture.
                const float brush = Noise(u * 4, v * 256, 4, 3) * 0.6f + Noise(u * 8, v * 512, 8, 4) * 0.4f;
                const float k = 0.85f + 0.15f * brush;
                c = glm::vec4(glm::vec3(tint) * k, 1.0f);
            } else if (name == "shadow_blob") {
                // Soft rounded rectangle, darkest under the car.
                const float dx = std::max(0.0f, std::abs(u - 0.5f) * 2.0f - 0.55f) / 0.45f;
                const float dy = std::max(0.0f, std::abs(v - 0.5f) * 2.0f - 0.70f) / 0.30f;
                const float r = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
                // Alpha falls smoothly from 0.75 in the core to 0 at the border.
                const float a = 0.75f * (1.0f - r * r * (3 - 2 * r));
                c = glm::vec4(0.0f, 0.0f, 0.0f, a);
            }
            auto* p = &pixels[static_cast<std::size_t>((y * size + x) * 4)];
            p[0] = Byte(c.r);
            p[1] = Byte(c.g);
            p[2] = Byte(c.b);
            p[3] = Byte(c.a);
        }
    }
    return EncodePng(pixels, size, size);
}

std::vector<std::uint8_t> TextureMaker::EncodePng(const std::vector<std::uint8_t>& rgba, int width, int height)
{
    std::vector<std::uint8_t> png;
    stbi_write_png_to_func(WriteToVector, &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

}
