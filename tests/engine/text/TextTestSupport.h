#pragma once

#include "engine/core/World.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace engine::testing {

// The Debian fonts, loaded once for the whole program: loading is the slow
// part and every text test needs the same set.
inline const FontLibrary& SystemFonts()
{
    static FontLibrary* fonts = [] {
        static FontLibrary library;
        library.LoadSystemFonts();
        return &library;
    }();
    return *fonts;
}

// One world for every text test, made current before each test and never
// destroyed while tests run, so that a log line always reaches a live world
// and its captured lines can be checked.
inline World& TextTestWorld()
{
    static World world;
    return world;
}

class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        TextTestWorld().MakeCurrent();
        Logs().SetEchoToStderr(false);
        Logs().SetCapture(true);
        Logs().ClearCaptured();
    }
    void TearDown() override { Logs().ClearCaptured(); }

    static Log& Logs() { return TextTestWorld().GetLog(); }
};

// UTF-16 to UTF-8, for readable failure messages.
inline std::string Utf8(const std::u16string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char32_t cp = text[i];
        if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size()) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

inline std::string LineText(const TextLayout& layout, int line)
{
    const TextLine& l = layout.lines.at(line);
    return Utf8(layout.text.substr(l.textStart, l.textEnd - l.textStart));
}


// Where the glyphs showing [start, end) of a layout's text are drawn: on one
// line (-1 when they show nothing or spread over several), and whether no
// other visible glyph of that line lies to their right, or to their left.
struct WordPlace {
    int line { -1 };
    bool atRightEnd { false };
    bool atLeftEnd { false };
};

inline WordPlace PlaceOf(const TextLayout& layout, std::uint32_t start, std::uint32_t end)
{
    WordPlace place;
    float wordLeft = 1e9f;
    float wordRight = -1e9f;
    for (int li = 0; li < layout.LineCount(); ++li) {
        const TextLine& line = layout.lines[li];
        for (int g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            const PositionedGlyph& glyph = layout.glyphs[g];
            if (glyph.cluster < start || glyph.cluster >= end || glyph.advance <= 0.0f) {
                continue;
            }
            if (place.line >= 0 && place.line != li) {
                return {};
            }
            place.line = li;
            wordLeft = std::min(wordLeft, glyph.x);
            wordRight = std::max(wordRight, glyph.x + glyph.advance);
        }
    }
    if (place.line < 0) {
        return place;
    }
    constexpr float Slack = 0.01f;
    place.atRightEnd = place.atLeftEnd = true;
    const TextLine& line = layout.lines[place.line];
    for (int g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
        const PositionedGlyph& glyph = layout.glyphs[g];
        if ((glyph.cluster >= start && glyph.cluster < end) || glyph.advance <= 0.0f) {
            continue;
        }
        place.atRightEnd = place.atRightEnd && glyph.x + glyph.advance <= wordLeft + Slack;
        place.atLeftEnd = place.atLeftEnd && glyph.x >= wordRight - Slack;
    }
    return place;
}

// Whether a wrapped right-to-left paragraph reads line by line from the top:
// each line's first word (in reading order) at the right end of that line,
// and the paragraph's last word at the left end of the last line.
inline ::testing::AssertionResult ReadsFromTheRightLineByLine(const TextLayout& layout)
{
    const std::u16string& text = layout.text;
    auto isBlank = [](char16_t c) { return c == u' ' || c == 0x200F || c == 0x200E; };
    auto wordAfter = [&](std::uint32_t from) {
        while (from < text.size() && isBlank(text[from])) {
            ++from;
        }
        std::uint32_t to = from;
        while (to < text.size() && !isBlank(text[to])) {
            ++to;
        }
        return std::pair { from, to };
    };
    for (int li = 0; li < layout.LineCount(); ++li) {
        const auto [from, to] = wordAfter(layout.lines[li].textStart);
        const WordPlace place = PlaceOf(layout, from, to);
        if (place.line != li || !place.atRightEnd) {
            return ::testing::AssertionFailure() << "the word \"" << Utf8(text.substr(from, to - from)) << "\" that starts line " << li
                                                 << " is drawn on line " << place.line << (place.atRightEnd ? "" : ", not at its right end");
        }
    }
    std::uint32_t lastEnd = static_cast<std::uint32_t>(text.size());
    while (lastEnd > 0 && isBlank(text[lastEnd - 1])) {
        --lastEnd;
    }
    std::uint32_t lastStart = lastEnd;
    while (lastStart > 0 && !isBlank(text[lastStart - 1])) {
        --lastStart;
    }
    const WordPlace last = PlaceOf(layout, lastStart, lastEnd);
    if (last.line != layout.LineCount() - 1 || !last.atLeftEnd) {
        return ::testing::AssertionFailure() << "the last word \"" << Utf8(text.substr(lastStart, lastEnd - lastStart)) << "\" is drawn on line "
                                             << last.line << " of " << layout.LineCount() << (last.atLeftEnd ? "" : ", not at its left end");
    }
    return ::testing::AssertionSuccess();
}

}
