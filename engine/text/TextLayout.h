#pragma once

#include "engine/text/TextTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Coordinates of a layout: pixels, origin at the top-left corner of the
// text box, x to the right and y UP (as the screen), so every baseline
// has a negative y. The box is `wrapWidth` wide when wrapping, else as wide
// as the widest line; lines are aligned inside it.

// One glyph placed on its line.
struct PositionedGlyph {
    int faceId { -1 };
    std::uint32_t glyphIndex { 0 };
    float sizePx { 0.0f }; // the size to rasterise at (a GlyphAtlas key)
    float x { 0.0f }; // pen position: the glyph origin on the baseline
    float y { 0.0f };
    float advance { 0.0f }; // horizontal advance, character spacing included
    Rgba8 color {};
    // UTF-16 index in TextLayout::text of the first character this glyph
    // shows (for a ligature, the first of its characters).
    std::uint32_t cluster { 0 };
};

struct TextLine {
    int firstGlyph { 0 }; // glyphs of a line are in visual order, left to right
    int glyphCount { 0 };
    // The characters of the line: [textStart, textEnd) in TextLayout::text,
    // trailing blanks and the line break excluded.
    std::uint32_t textStart { 0 };
    std::uint32_t textEnd { 0 };
    float baselineY { 0.0f };
    float ascent { 0.0f }; // above the baseline, positive
    float descent { 0.0f }; // below the baseline, positive
    float left { 0.0f }; // x of the line's left edge after alignment
    float width { 0.0f };
    bool rightToLeft { false }; // the paragraph direction of the line
};

// A highlight box from <mark>, drawn behind the glyphs. (x, y) is its
// bottom-left corner, y up as everywhere in a layout.
struct MarkRect {
    float x { 0.0f };
    float y { 0.0f };
    float width { 0.0f };
    float height { 0.0f };
    Rgba8 color {};
    int line { 0 };
};

// The result of TextShaper::Layout: what a renderer draws. Plain data,
// deterministic for the same input and fonts.
struct TextLayout {
    std::u16string text; // the plain text after tag parsing
    std::vector<TextLine> lines;
    std::vector<PositionedGlyph> glyphs;
    std::vector<MarkRect> marks;
    float boxWidth { 0.0f };
    float width { 0.0f }; // rendered width: the widest line
    float height { 0.0f }; // from the top of the first line to the bottom of the last
    // A word wider than the wrap width was cut between its characters.
    bool brokeWords { false };

    int LineCount() const { return static_cast<int>(lines.size()); }
};

}
