/*
 * Checks that Arabic text is turned into contextual letter forms while staying in reading order,
 * first by comparing strings and then by laying the result out with the engine's text shaper. The
 * string table sends each input through Fix and through FixLines with its flag off and on; on
 * these inputs the flag decides only whether a right-to-left mark opens each line. The layout
 * tests compare glyph indices and wrapped lines, so they depend on installed system fonts that can
 * draw Arabic.
 */
#include "AppManagement/ArabicShaper.h"

#include "engine/text/FontLibrary.h"
#include "engine/text/TextShaper.h"

#include "../engine/text/TextTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// One character but three bytes in UTF-8, so code that removes it must erase RLM.size() bytes, not
// one.
const std::string RLM = "\u200F";

// Works on its own copy of the text and removes marks until find meets none, so an expected string
// with one mark per line loses them all.
std::string WithoutMarks(std::string text)
{
    for (size_t at; (at = text.find(RLM)) != std::string::npos;) {
        text.erase(at, RLM.size());
    }
    return text;
}
}

TEST(ArabicShaperTest, ShapesIntoContextualFormsInLogicalOrder)
{
    struct Case {
        std::string logical;
        std::string expected;
        const char* why;
    };
    const Case cases[] = {
        // kaf teh alef beh: initial, medial, final, isolated, in reading order.
        { "كتاب", RLM + "\uFEDB\uFE98\uFE8E\uFE8F", "one word" },
        // seen, lam-alef, meem: lam and alef join into one ligature.
        { "سلام", RLM + "\uFEB3\uFEFC\uFEE1", "lam-alef ligature" },
        { "كتاب 12", RLM + "\uFEDB\uFE98\uFE8E\uFE8F 12", "digits stay where they were written" },
        { "كتاب\nسلام", RLM + "\uFEDB\uFE98\uFE8E\uFE8F\n" + RLM + "\uFEB3\uFEFC\uFEE1", "each line is marked right to left" },
        { "", "", "nothing to shape" },
        { "<b>كتاب</b>", RLM + "<b>\uFEDB\uFE98\uFE8E\uFE8F</b>", "a tag still encloses its word" },
        { "كتاب <size=80%>مكتبة</size>", RLM + "\uFEDB\uFE98\uFE8E\uFE8F <size=80%>\uFEE3\uFEDC\uFE98\uFE92\uFE94</size>",
            "a styled second word stays second" },
        { "<b>كتاب\nسلام</b>", RLM + "<b>\uFEDB\uFE98\uFE8E\uFE8F</b>\n" + RLM + "<b>\uFEB3\uFEFC\uFEE1</b>",
            "a tag spanning lines is closed and opened again per line" },
        { "كِتاب", RLM + "\uFEDB\u0650\uFE98\uFE8E\uFE8F", "a vowel mark stays after its letter" },
        { "(كتاب)", RLM + "(\uFEDB\uFE98\uFE8E\uFE8F)", "brackets are left for the text engine to mirror" },
        { "Vordi", RLM + "Vordi", "a Latin line is still laid out from the right" },
    };
    for (const auto& c : cases) {
        // Fix and FixLines with false must agree on every row, including the two-line ones, where
        // a mark opens each line and not just the first.
        EXPECT_EQ(ArabicShaper::Fix(c.logical), c.expected) << c.why;
        EXPECT_EQ(ArabicShaper::FixLines(c.logical, false), c.expected) << c.why << " (line-wise)";
        EXPECT_EQ(ArabicShaper::FixLines(c.logical, true), WithoutMarks(c.expected))
            << c.why << " (a right-to-left label needs no mark)";
    }
}

// The shaped text must draw like the logical text: the UI's text engine
// runs the bidirectional algorithm itself.
TEST(ArabicShaperTest, ShapedTextDrawsLikeTheLogicalTextOnARightToLeftLabel)
{
    static engine::FontLibrary fonts;
    // Both statics are initialised once, on the first entry into the test, so the fonts are loaded
    // a single time.
    static const bool loaded = fonts.LoadSystemFonts();
    ASSERT_TRUE(loaded) << "the Debian fonts are installed";
    engine::TextShaper shaper(fonts);
    engine::TextLayoutSettings settings;
    settings.direction = engine::TextDirection::RightToLeft;
    settings.alignment = engine::TextAlignment::Right;
    // Keeps only glyphs that take up width. Fix puts a mark in front that the logical text lacks,
    // and a glyph without advance must not make the two lists differ.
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
        // Without this check, two empty lists would compare equal and the comparisons below would
        // pass with nothing drawn.
        ASSERT_FALSE(logical.empty()) << "the system fonts draw Arabic";
        EXPECT_EQ(visibleGlyphs(shaper.Layout(ArabicShaper::Fix(word), settings)), logical)
            << "the shaped text draws as the engine draws the logical one: " << word;
        EXPECT_EQ(visibleGlyphs(shaper.Layout(ArabicShaper::FixLines(word, true), settings)), logical)
            << "a label that lays the text out itself gets logical order: " << word;
    }
}

// A long sentence on a narrow label: the engine wraps the shaped text in
// reading order, so its first words start the top line at the right.
TEST(ArabicShaperTest, WrappedShapedParagraphReadsLineByLineFromTheTopRight)
{
    engine::TextShaper shaper(engine::testing::SystemFonts());
    struct Case {
        std::string text;
        std::string firstWord;
        engine::TextDirection direction;
        const char* why;
    };
    const Case cases[] = {
        { "مرحبا بكم في معرض السيارات الجديد", "مرحبا", engine::TextDirection::RightToLeft, "a right-to-left label" },
        { "مرحبا بكم في معرض السيارات الجديد", "مرحبا", engine::TextDirection::Auto, "a label of no set direction" },
        { "مرحبا بكم Vordi معرض السيارات الجديد", "مرحبا", engine::TextDirection::Auto, "a Latin word inside" },
        { "Vordi مرحبا بكم في معرض السيارات", "Vordi", engine::TextDirection::Auto, "a Latin word first" },
        { "<b>مرحبا بكم</b> في معرض السيارات الجديد", "مرحبا", engine::TextDirection::Auto, "a styled opening" },
    };
    for (const auto& c : cases) {
        engine::TextLayoutSettings settings;
        settings.direction = c.direction;
        settings.alignment = engine::TextAlignment::Right;
        // The width is measured while settings still has its default wrap width, and only then
        // stored. It fits the first two words; the extra half unit keeps rounding from pushing the
        // second word onto the next line.
        settings.wrapWidth = shaper.Layout(ArabicShaper::Fix("مرحبا بكم"), settings).width + 0.5f;
        const engine::TextLayout layout = shaper.Layout(ArabicShaper::Fix(c.text), settings);
        ASSERT_GE(layout.LineCount(), 3) << c.why << ": the sentence wraps";
        const std::string firstLine = engine::testing::LineText(layout, 0);
        // rfind with start position 0 can match only at the beginning, so a result of 0 means
        // "starts with". The line comes from Fix and carries a mark, while FixLines with true
        // gives the shaped word without one, so the mark is stripped before comparing.
        EXPECT_EQ(WithoutMarks(firstLine).rfind(ArabicShaper::FixLines(c.firstWord, true), 0), 0u)
            << c.why << ": the first line starts with the first word, got \"" << firstLine << "\"";
        EXPECT_TRUE(engine::testing::ReadsFromTheRightLineByLine(layout)) << c.why << ": lines follow in reading order";
    }
}
