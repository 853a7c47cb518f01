#include "AppManagement/ArabicShaper.h"

#include "engine/text/FontLibrary.h"
#include "engine/text/TextShaper.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
const std::string LRO = "\u202D", PDF = "\u202C";
}

TEST(ArabicShaperTest, ShapesIntoContextualFormsInVisualOrder)
{
    struct Case {
        std::string logical;
        std::string expected;
        const char* why;
    };
    const Case cases[] = {
        // kaf teh alef beh: initial, medial, final, isolated; first letter rightmost.
        { "كتاب", LRO + "\uFE8F\uFE8E\uFE98\uFEDB" + PDF, "one word" },
        // seen, lam-alef, meem: lam and alef join into one ligature.
        { "سلام", LRO + "\uFEE1\uFEFC\uFEB3" + PDF, "lam-alef ligature" },
        { "كتاب 12", LRO + "12 \uFE8F\uFE8E\uFE98\uFEDB" + PDF, "digits keep their own order, at the left end" },
        { "كتاب\nسلام", LRO + "\uFE8F\uFE8E\uFE98\uFEDB" + PDF + "\n" + LRO + "\uFEE1\uFEFC\uFEB3" + PDF, "lines stay in their order" },
        { "", "", "nothing to shape" },
        { "<b>كتاب</b>", LRO + "<b>\uFE8F\uFE8E\uFE98\uFEDB</b>" + PDF, "a tag still encloses its word, unreversed" },
        { "كتاب <size=80%>مكتبة</size>", LRO + "<size=80%>\uFE94\uFE92\uFE98\uFEDC\uFEE3</size> \uFE8F\uFE8E\uFE98\uFEDB" + PDF,
            "a styled second word moves to the left with its tags" },
        { "<b>كتاب\nسلام</b>", LRO + "<b>\uFE8F\uFE8E\uFE98\uFEDB</b>" + PDF + "\n" + LRO + "<b>\uFEE1\uFEFC\uFEB3</b>" + PDF,
            "a tag spanning lines is closed and opened again per line" },
        { "كِتاب", LRO + "\uFE8F\uFE8E\uFE98\uFEDB\u0650" + PDF, "a vowel mark stays after its letter" },
        { "(كتاب)", LRO + "(\uFE8F\uFE8E\uFE98\uFEDB)" + PDF, "brackets are mirrored" },
        { "Vordi", LRO + "Vordi" + PDF, "Latin text keeps its order" },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ArabicShaper::Fix(c.logical), c.expected) << c.why;
        EXPECT_EQ(ArabicShaper::FixLines(c.logical, false), c.expected) << c.why << " (line-wise)";
    }
    EXPECT_EQ(ArabicShaper::FixLines("كتاب", true), "\uFEDB\uFE98\uFE8E\uFE8F") << "a right-to-left label gets logical order";
}

// The shaped text must draw like the logical text: the UI's text engine
// runs the bidirectional algorithm itself, so a reversed string without its
// override would come out mirrored.
TEST(ArabicShaperTest, ShapedTextDrawsLikeTheLogicalTextOnARightToLeftLabel)
{
    static engine::FontLibrary fonts;
    static const bool loaded = fonts.LoadSystemFonts();
    ASSERT_TRUE(loaded) << "the Debian fonts are installed";
    engine::TextShaper shaper(fonts);
    engine::TextLayoutSettings settings;
    settings.direction = engine::TextDirection::RightToLeft;
    settings.alignment = engine::TextAlignment::Right;
    auto visibleGlyphs = [](const engine::TextLayout& layout) {
        std::vector<uint32_t> ids;
        for (const auto& g : layout.glyphs) {
            if (g.advance > 0.0f) {
                ids.push_back(g.glyphIndex);
            }
        }
        return ids;
    };
    // Words without an isolated letter: the font draws an isolated letter
    // with a twin glyph of its own, same outline under another index.
    for (std::string word : { "كتب", "بيت", "مكتبة", "كتب بيت", "<b>كتب</b> بيت" }) {
        const auto logical = visibleGlyphs(shaper.Layout(word, settings));
        ASSERT_FALSE(logical.empty()) << "the system fonts draw Arabic";
        EXPECT_EQ(visibleGlyphs(shaper.Layout(ArabicShaper::Fix(word), settings)), logical)
            << "the reversed text draws as the engine draws the logical one: " << word;
        EXPECT_EQ(visibleGlyphs(shaper.Layout(ArabicShaper::FixLines(word, true), settings)), logical)
            << "a label that lays the text out itself gets logical order: " << word;
    }
}
