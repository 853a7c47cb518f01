#pragma once

#include "engine/core/World.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/TextLayout.h"

#include <gtest/gtest.h>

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

}
