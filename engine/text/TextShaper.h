#pragma once

#include "engine/text/TextLayout.h"
#include "engine/text/TextTypes.h"

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class FontLibrary;
class RichText;

struct TextLayoutSettings {
    std::string fontAsset; // empty: the library's default asset
    float fontSize { 32.0f }; // pixels per em; <size=N%> is relative to it
    Rgba8 color {};
    float wrapWidth { 0.0f }; // 0 or less: no wrapping
    TextAlignment alignment { TextAlignment::Left };
    // Both in hundredths of an em of fontSize, added to the natural line
    // height and after every character (negative tightens).
    float lineSpacing { 0.0f };
    float characterSpacing { 0.0f };
    TextDirection direction { TextDirection::Auto };
};

// The text engine of the UI: turns rich text into positioned glyphs.
//
// Pass 1: parse the tags into plain text and styles (RichText).
// Pass 2: per paragraph, resolve bidirectional levels (ICU ubidi), itemise
//         by script, and pick for each item the first face of the asset's
//         chain that has all its characters (else face by character).
// Pass 3: shape the paragraph (HarfBuzz) to measure it, then break lines
//         greedily at ICU line-break opportunities; a word alone wider than
//         the width breaks between grapheme clusters.
// Pass 4: per line, reorder the runs visually and shape them again within
//         the line (joining and kerning can change at a break), place the
//         glyphs and the mark boxes, then align the lines.
//
// Holds ICU iterators between calls; main thread only.
class TextShaper {
public:
    explicit TextShaper(const FontLibrary& fonts);
    ~TextShaper();
    TextShaper(const TextShaper&) = delete;
    TextShaper& operator=(const TextShaper&) = delete;

    TextLayout Layout(std::string_view richText, const TextLayoutSettings& settings);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}
