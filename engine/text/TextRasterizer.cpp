/*
 * Composites a finished text layout into an RGBA image on the CPU and writes such images as PNG.
 * RenderToImage sizes and clears the image, fills the mark boxes, then draws each glyph's coverage
 * bitmap from the atlas on top. Both go through Blend, and both are clipped to the image first
 * because the pixel lookup has no bounds check.
 */
#include "engine/text/TextRasterizer.h"

#include "engine/core/Log.h"
#include "engine/text/GlyphAtlas.h"

#include <stb/stb_image_write.h> // PNG encoding; the implementation comes from Debian's libstb

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

namespace {

// Straight-alpha "over": source with coverage-scaled alpha onto the pixel.
void Blend(std::uint8_t* pixel, Rgba8 color, float coverage)
{
    const float sa = static_cast<float>(color.a) / 255.0f * coverage;
    // Leaving here also keeps oa above zero, so the division below is defined.
    if (sa <= 0.0f) {
        return;
    }
    const float da = static_cast<float>(pixel[3]) / 255.0f;
    const float oa = sa + da * (1.0f - sa);
    const std::uint8_t source[3] = { color.r, color.g, color.b };
    for (int c = 0; c < 3; ++c) {
        // Dividing by oa returns the mix to straight alpha. Opaque white at coverage 0.5 on a
        // clear pixel has sa = oa = 0.5, so the channel stays 255 and alpha becomes 128.
        const float value = (static_cast<float>(source[c]) * sa + static_cast<float>(pixel[c]) * da * (1.0f - sa)) / oa;
        pixel[c] = static_cast<std::uint8_t>(std::clamp(std::lround(value), 0L, 255L));
    }
    pixel[3] = static_cast<std::uint8_t>(std::clamp(std::lround(oa * 255.0f), 0L, 255L));
}

// Keeps a layout of silly size from asking for gigabytes.
constexpr int MaxImageSide = 16384;

// Rounds up and pads both sides: 100.2 with padding 4 gives 101 + 8 = 109. An empty or non-finite
// extent leaves just the padding, so the side can be 0.
int Side(float extent, int padding)
{
    if (!std::isfinite(extent) || extent <= 0.0f) {
        return 2 * padding;
    }
    return std::min(MaxImageSide, static_cast<int>(std::ceil(extent)) + 2 * padding);
}

}

// Coordinates outside the image read as transparent black.
Rgba8 TextImage::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height) {
        return Rgba8 { 0, 0, 0, 0 };
    }
    const std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
    return Rgba8 { p[0], p[1], p[2], p[3] };
}

TextImage RenderToImage(const TextLayout& layout, GlyphAtlas& atlas, const TextRenderOptions& options)
{
    TextImage image;
    const int padding = std::clamp(options.padding, 0, 4096);
    image.width = Side(layout.boxWidth, padding);
    image.height = Side(layout.height, padding);
    const Rgba8 clear = options.background.value_or(Rgba8 { 0, 0, 0, 0 });
    image.rgba.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        image.rgba[i] = clear.r;
        image.rgba[i + 1] = clear.g;
        image.rgba[i + 2] = clear.b;
        image.rgba[i + 3] = clear.a;
    }
    auto pixel = [&](int x, int y) { return &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4]; };
    // Layout y is up from the box's top edge; image rows run down from it.
    auto column = [&](float x) { return static_cast<int>(std::lround(x)) + padding; };
    // With padding 4, layout y -10 lands on row 14.
    auto row = [&](float y) { return static_cast<int>(std::lround(-y)) + padding; };

    for (const MarkRect& mark : layout.marks) {
        const int x0 = std::max(0, column(mark.x));
        const int x1 = std::min(image.width, column(mark.x + mark.width));
        // The upper edge of a mark is y + height, which is the smaller row: y -12 with height 10
        // fills rows 2 to 11 without padding. Edges are rounded rather than sizes, so boxes
        // sharing an edge value meet without gap or overlap.
        const int y0 = std::max(0, row(mark.y + mark.height));
        const int y1 = std::min(image.height, row(mark.y));
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                Blend(pixel(x, y), mark.color, 1.0f);
            }
        }
    }

    for (const PositionedGlyph& glyph : layout.glyphs) {
        const AtlasGlyph* placed = atlas.Get(glyph.faceId, glyph.glyphIndex, glyph.sizePx);
        // No atlas entry or no page means there are no pixels to draw.
        if (!placed || placed->page < 0) {
            continue;
        }
        const std::vector<std::uint8_t>& page = atlas.PagePixels(placed->page);
        const int left = column(glyph.x) + placed->bearingX;
        // bearingY counts upwards from the baseline while rows run down, so it is subtracted:
        // baseline row 20 with bearing 15 starts at row 5.
        const int top = row(glyph.y) - placed->bearingY;
        for (int gy = 0; gy < placed->height; ++gy) {
            const int y = top + gy;
            if (y < 0 || y >= image.height) {
                continue;
            }
            for (int gx = 0; gx < placed->width; ++gx) {
                const int x = left + gx;
                if (x < 0 || x >= image.width) {
                    continue;
                }
                // The page holds one coverage byte per pixel in rows of PageSize; the glyph's own
                // x and y locate its bitmap there.
                const std::uint8_t coverage
                    = page[static_cast<std::size_t>(placed->y + gy) * atlas.PageSize() + placed->x + gx];
                if (coverage != 0) {
                    Blend(pixel(x, y), glyph.color, static_cast<float>(coverage) / 255.0f);
                }
            }
        }
    }
    return image;
}

bool WritePng(const TextImage& image, const std::filesystem::path& file)
{
    // The buffer size must match the dimensions, since the encoder reads height rows of width * 4
    // bytes.
    if (image.width <= 0 || image.height <= 0
        || image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        Log::Warning("[TextRasterizer] Not writing an empty image to " + file.string());
        return false;
    }
    if (!stbi_write_png(file.string().c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        Log::Warning("[TextRasterizer] Cannot write PNG " + file.string());
        return false;
    }
    return true;
}

}
