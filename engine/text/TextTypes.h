#pragma once

#include <cstdint>

namespace engine {

// Small value types shared by the text engine: rich-text parsing, layout,
// the glyph atlas and the CPU rasteriser.

// An 8-bit straight-alpha colour, as written in `<color=#RRGGBBAA>`.
struct Rgba8 {
    std::uint8_t r { 255 };
    std::uint8_t g { 255 };
    std::uint8_t b { 255 };
    std::uint8_t a { 255 };

    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

enum class TextAlignment { Left, Center, Right };

// Auto takes each paragraph's direction from its first strong character
// (left to right when it has none); the forced values set the paragraph
// level but still reorder embedded runs (a number inside Arabic text).
enum class TextDirection { Auto, LeftToRight, RightToLeft };

// Index into a font asset's chains; a missing chain falls back to Regular.
enum class FontStyle { Regular = 0, Bold = 1, Italic = 2, BoldItalic = 3 };

inline constexpr int FontStyleCount = 4;

}
