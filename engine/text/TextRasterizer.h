#pragma once

#include "engine/text/TextLayout.h"
#include "engine/text/TextTypes.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace engine {

class GlyphAtlas;

// An RGBA8 image with straight (not premultiplied) alpha, rows from the top.
struct TextImage {
    int width { 0 };
    int height { 0 };
    std::vector<std::uint8_t> rgba;

    Rgba8 At(int x, int y) const;
};

struct TextRenderOptions {
    // Transparent when unset.
    std::optional<Rgba8> background;
    // Empty pixels around the text box on every side.
    int padding { 0 };
};

// Draws a layout on the CPU, for tests and for anyone who needs text
// without GL: mark boxes first, then the glyphs from the atlas, each
// composited "over" in straight alpha. The image covers the layout's box
// (boxWidth x height, rounded up) plus the padding; whatever overhangs it
// is clipped.
TextImage RenderToImage(const TextLayout& layout, GlyphAtlas& atlas, const TextRenderOptions& options = {});

// False, with a log line, when the image is empty or cannot be written.
bool WritePng(const TextImage& image, const std::filesystem::path& file);

}
