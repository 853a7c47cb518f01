/*
 * Checks the layouts TextShaper makes: line breaking, alignment, spacing, tags, font fallback and
 * bidirectional order. Text goes in as UTF-8 with tags, and the layout returns lines, glyphs and
 * mark rectangles. A glyph's cluster is a UTF-16 unit index into the text without its tags, which
 * is how tests find the glyphs of a character. Most wrap widths are measured by laying out a
 * sample first, so the expected breaks do not rest on fixed pixel widths. Layout y is 0 at the top
 * and points up, so lower lines have smaller baselines.
 */
#include "engine/text/TextShaper.h"

#include "engine/text/FontLibrary.h"
#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <vector>

namespace engine {
namespace {

using engine::testing::LineText;
using engine::testing::SystemFonts;

class TextShaperTest : public engine::testing::TextTest { };

// Makes a new shaper for each call, so no shaper state passes from one layout to the next; the
// system fonts are shared. LayoutIsDeterministic reuses one shaper on purpose and does not go
// through here.
TextLayout Lay(std::string_view text, TextLayoutSettings settings = {})
{
    TextShaper shaper(SystemFonts());
    return shaper.Layout(text, settings);
}

// Sets no wrap width, so text without breaks is measured as one line. The default of 32 has to
// equal the default font size of TextLayoutSettings, because tests compare this width with layouts
// that leave the size unset.
float WidthOf(std::string_view text, float size = 32.0f)
{
    TextLayoutSettings settings;
    settings.fontSize = size;
    return Lay(text, settings).width;
}

// The glyphs of a line showing the UTF-16 unit `cluster`.
std::vector<const PositionedGlyph*> GlyphsOf(const TextLayout& layout, std::uint32_t cluster)
{
    // The pointers refer into layout.glyphs, so the layout has to outlive the result; passing a
    // temporary layout would leave them dangling. The result is empty if no glyph starts at this
    // unit, as for the second letter of a ligature, and can hold several glyphs for one unit.
    std::vector<const PositionedGlyph*> found;
    for (const auto& g : layout.glyphs) {
        if (g.cluster == cluster) {
            found.push_back(&g);
        }
    }
    return found;
}

// Wrapping ------------------------------------------------------------------

struct WrapCase {
    const char* name;
    std::string text;
    std::string sample; // the wrap width is this text's width, plus a little
    std::vector<std::string> lines;
};

class TextWrap : public engine::testing::TextTest, public ::testing::WithParamInterface<WrapCase> { };

TEST_P(TextWrap, BreaksIntoLines)
{
    const WrapCase& c = GetParam();
    TextLayoutSettings settings;
    // An empty sample means a width of 0, which turns wrapping off. The extra half pixel lets a
    // line as wide as the sample fit despite float rounding, and is too little to let another
    // letter in.
    settings.wrapWidth = c.sample.empty() ? 0.0f : WidthOf(c.sample) + 0.5f;
    const TextLayout layout = Lay(c.text, settings);
    // Stops the test on a wrong count, since the loop below indexes c.lines by layout line.
    ASSERT_EQ(layout.LineCount(), static_cast<int>(c.lines.size())) << "line count of \"" << c.text << "\"";
    for (int i = 0; i < layout.LineCount(); ++i) {
        // The blank at which a line was broken belongs to neither line's expected text: "aaaa aaaa
        // aaaa" broken after two words gives "aaaa aaaa" and "aaaa".
        EXPECT_EQ(LineText(layout, i), c.lines[i]) << "line " << i;
        if (settings.wrapWidth > 0.0f) {
            EXPECT_LE(layout.lines[i].width, settings.wrapWidth) << "line " << i << " fits the width";
        }
        if (i > 0) {
            EXPECT_LT(layout.lines[i].baselineY, layout.lines[i - 1].baselineY) << "line " << i << " is below line " << i - 1;
        }
    }
}

// In LongWordBetweenShortOnes the ten-letter word starts on a line of its own and is cut into 4, 4
// and 2 letters. The last "aa" cannot join the remaining two, because "aa aa" is wider than "aaaa"
// by the blank. A break at the end of the text opens one more line, so "one<br>two<br>" gives
// three lines with an empty last one. A hyphen stays on the line that it ends.
INSTANTIATE_TEST_SUITE_P(Cases, TextWrap,
    ::testing::Values(
        WrapCase { "TwoWordsPerLine", "aaaa aaaa aaaa aaaa aaaa", "aaaa aaaa", { "aaaa aaaa", "aaaa aaaa", "aaaa" } },
        WrapCase { "LongWordBreaks", "aaaaaaaaaaaa", "aaaaa", { "aaaaa", "aaaaa", "aa" } },
        WrapCase { "LongWordBetweenShortOnes", "aa aaaaaaaaaa aa", "aaaa", { "aa", "aaaa", "aaaa", "aa", "aa" } },
        WrapCase { "NoWidthOneLine", "aaaa aaaa aaaa aaaa", "", { "aaaa aaaa aaaa aaaa" } },
        WrapCase { "LineFeedCarriageReturn", "one\n\rtwo", "", { "one", "two" } },
        WrapCase { "BrTagAndTrailingBreak", "one<br>two<br>", "", { "one", "two", "" } },
        WrapCase { "HyphenIsABreak", "aaaa-bbbb", "aaaa-", { "aaaa-", "bbbb" } },
        WrapCase { "ArabicWrapsAtBlanks", "سلام سلام سلام", "سلام سلام", { "سلام سلام", "سلام" } }),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

TEST_F(TextShaperTest, EmptyTextHasNoLinesAndNoSize)
{
    TextLayoutSettings settings;
    // With a wrap width set, this also shows that the width and height come from the text and not
    // from the box.
    settings.wrapWidth = 200.0f;
    const TextLayout layout = Lay("", settings);
    EXPECT_EQ(layout.LineCount(), 0) << "an empty string has no line";
    EXPECT_EQ(layout.width, 0.0f) << "an empty string has no width";
    EXPECT_EQ(layout.height, 0.0f) << "an empty string has no height";
    EXPECT_TRUE(layout.glyphs.empty()) << "an empty string has no glyph";
}

TEST_F(TextShaperTest, TagsAloneLeaveNoLine)
{
    // The source string is not empty here, so the empty check has to be made on the text left
    // after the tags are parsed.
    const TextLayout layout = Lay("<color=red></color>");
    EXPECT_EQ(layout.LineCount(), 0) << "tags without text leave the text empty";
}

TEST_F(TextShaperTest, GlyphsSitOnTheirLineBaselineInsideTheBox)
{
    TextLayoutSettings settings;
    // One word fits and two do not, so the text becomes two lines of the same font and size.
    settings.wrapWidth = WidthOf("Vordi") + 1.0f;
    const TextLayout layout = Lay("Vordi Vordi", settings);
    ASSERT_EQ(layout.LineCount(), 2);
    const FontFace* noto = SystemFonts().Face(SystemFonts().DefaultAsset()->Chain(FontStyle::Regular).front());
    EXPECT_NEAR(layout.lines[0].baselineY, -noto->Ascender(32.0f), 0.01f) << "first baseline one ascender below the top";
    // The line gap counts once because it lies between the lines, not below the last. Descender is
    // a positive distance here, so it is added to the ascender.
    EXPECT_NEAR(layout.height, 2.0f * (noto->Ascender(32.0f) + noto->Descender(32.0f)) + noto->LineGap(32.0f), 0.01f)
        << "two lines are two line heights";
    for (int li = 0; li < 2; ++li) {
        const TextLine& line = layout.lines[li];
        // A line owns the consecutive glyphs from firstGlyph up to, but not including, firstGlyph
        // + glyphCount.
        for (int g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            EXPECT_FLOAT_EQ(layout.glyphs[g].y, line.baselineY) << "Latin glyphs sit on the baseline";
        }
    }
}

// Alignment -----------------------------------------------------------------

struct AlignCase {
    TextAlignment alignment;
    float expectedLeftShare; // of the free room
};

class TextAlign : public engine::testing::TextTest, public ::testing::WithParamInterface<AlignCase> { };

TEST_P(TextAlign, PlacesTheLineInTheBox)
{
    TextLayoutSettings settings;
    settings.wrapWidth = 500.0f;
    settings.alignment = GetParam().alignment;
    const TextLayout layout = Lay("Vordi", settings);
    ASSERT_EQ(layout.LineCount(), 1);
    const float room = 500.0f - layout.lines[0].width;
    EXPECT_NEAR(layout.lines[0].left, room * GetParam().expectedLeftShare, 0.01f) << "line start after alignment";
    // The glyph positions have to include the alignment offset; a shift stored only in the line
    // would leave the first glyph at 0.
    EXPECT_NEAR(layout.glyphs.front().x, layout.lines[0].left, 0.01f) << "first glyph at the line start";
    EXPECT_FLOAT_EQ(layout.boxWidth, 500.0f) << "the box is the wrap width";
}

// No name generator is given, so GoogleTest numbers these cases 0, 1 and 2 in the order listed.
INSTANTIATE_TEST_SUITE_P(Cases, TextAlign,
    ::testing::Values(AlignCase { TextAlignment::Left, 0.0f }, AlignCase { TextAlignment::Center, 0.5f },
        AlignCase { TextAlignment::Right, 1.0f }));

TEST_F(TextShaperTest, WithoutWrapLinesAlignInTheWidestLine)
{
    TextLayoutSettings settings;
    settings.alignment = TextAlignment::Right;
    // Without a wrap width there is no box to align in, so "a" is aligned against "aaaa" and its
    // free room is the difference of the two widths.
    const TextLayout layout = Lay("a<br>aaaa", settings);
    ASSERT_EQ(layout.LineCount(), 2);
    EXPECT_FLOAT_EQ(layout.boxWidth, layout.width) << "the box is the widest line";
    EXPECT_NEAR(layout.lines[0].left + layout.lines[0].width, layout.width, 0.01f) << "the short line ends at the right";
}

// Spacing -------------------------------------------------------------------

TEST_F(TextShaperTest, CharacterSpacingIsInHundredthsOfAnEm)
{
    TextLayoutSettings tight;
    tight.characterSpacing = -2.5f;
    const float plain = WidthOf("abcd");
    // At 32 px, -2.5 hundredths of an em is -0.8 px. It applies after the last character too, so
    // four characters lose 3.2 px, not 2.4 px.
    EXPECT_NEAR(Lay("abcd", tight).width, plain - 4.0f * 0.025f * 32.0f, 0.01f) << "each of 4 characters tightens";
}

TEST_F(TextShaperTest, LineSpacingAddsToTheLineAdvance)
{
    TextLayoutSettings spaced;
    spaced.lineSpacing = 50.0f;
    const TextLayout plain = Lay("a<br>b");
    const TextLayout wide = Lay("a<br>b", spaced);
    ASSERT_EQ(wide.LineCount(), 2);
    // Baselines fall as lines go down, so the first minus the second gives a positive step.
    // Comparing two steps cancels the normal line height and leaves only the added spacing.
    const float plainStep = plain.lines[0].baselineY - plain.lines[1].baselineY;
    const float wideStep = wide.lines[0].baselineY - wide.lines[1].baselineY;
    EXPECT_NEAR(wideStep - plainStep, 16.0f, 0.01f) << "50 hundredths of a 32 px em is 16 px more";
}

// Tags in the layout ----------------------------------------------------------

TEST_F(TextShaperTest, SizeTagScalesGlyphsAndLineHeight)
{
    const TextLayout layout = Lay("<size=50%>a</size>a");
    ASSERT_EQ(layout.glyphs.size(), 2u);
    EXPECT_FLOAT_EQ(layout.glyphs[0].sizePx, 16.0f) << "half size glyph";
    EXPECT_FLOAT_EQ(layout.glyphs[1].sizePx, 32.0f) << "base size glyph";
    EXPECT_NEAR(layout.glyphs[0].advance * 2.0f, layout.glyphs[1].advance, 0.05f) << "half size, half advance";
    const TextLayout small = Lay("<size=50%>a");
    // The first layout mixes 16 px and 32 px on one line, and its height is that of the larger
    // size. A line holding just the 16 px glyph must therefore be half as tall, which shows that
    // the base size does not set a minimum height.
    EXPECT_NEAR(small.height * 2.0f, layout.height, 0.05f) << "a line of small text is half as tall";
}

TEST_F(TextShaperTest, ColorTagColoursItsGlyphs)
{
    TextLayoutSettings settings;
    settings.color = Rgba8 { 1, 2, 3, 255 };
    const TextLayout layout = Lay("<color=#FF000080>r</color>g", settings);
    ASSERT_EQ(layout.glyphs.size(), 2u);
    EXPECT_EQ(layout.glyphs[0].color, (Rgba8 { 255, 0, 0, 128 })) << "tagged glyph in the tag colour";
    // The fourth argument of the settings colour is its alpha; closing the tag must restore all
    // four channels, not only the three that most colours differ in.
    EXPECT_EQ(layout.glyphs[1].color, settings.color) << "after </color> the label colour";
}

TEST_F(TextShaperTest, MarkRectangleCoversTheMarkedGlyphs)
{
    const TextLayout layout = Lay("plain <mark=#FFFF0080>marked</mark> plain");
    ASSERT_EQ(layout.marks.size(), 1u) << "one mark, one rectangle";
    const MarkRect& mark = layout.marks[0];
    EXPECT_EQ(mark.color, (Rgba8 { 255, 255, 0, 128 })) << "mark colour";
    const TextLine& line = layout.lines[0];
    // The y of a mark is its bottom edge, and its height goes up from there. Both come from the
    // line's ascent and descent, not from the outlines of the marked letters.
    EXPECT_NEAR(mark.y, line.baselineY - line.descent, 0.01f) << "from the line bottom";
    EXPECT_NEAR(mark.height, line.ascent + line.descent, 0.01f) << "to the line top";
    const std::u16string& text = layout.text;
    // The search runs on layout.text because cluster values do not count tags. "marked" starts at
    // unit 6, so its glyphs have clusters 6 to 11.
    const auto first = static_cast<std::uint32_t>(text.find(u"marked"));
    for (const auto& g : layout.glyphs) {
        const bool marked = g.cluster >= first && g.cluster < first + 6;
        if (marked) {
            EXPECT_GE(g.x, mark.x - 0.01f) << "marked glyph " << g.cluster << " starts inside";
            EXPECT_LE(g.x + g.advance, mark.x + mark.width + 0.01f) << "marked glyph " << g.cluster << " ends inside";
        } else {
            // An unmarked glyph may touch the mark but not enter it: it ends at or before the left
            // edge, or starts at or after the right edge. The small tolerance covers float
            // rounding at a shared edge.
            const bool outside = g.x + g.advance <= mark.x + 0.01f || g.x >= mark.x + mark.width - 0.01f;
            EXPECT_TRUE(outside) << "unmarked glyph " << g.cluster << " is outside the mark";
        }
    }
}

TEST_F(TextShaperTest, MarkAcrossAWrapGivesOneRectanglePerLine)
{
    TextLayoutSettings settings;
    // Only one of the two words fits, so the single mark has to be split at the line break.
    settings.wrapWidth = WidthOf("aaaa") + 1.0f;
    const TextLayout layout = Lay("<mark=#FF0000FF>aaaa aaaa</mark>", settings);
    ASSERT_EQ(layout.LineCount(), 2);
    ASSERT_EQ(layout.marks.size(), 2u) << "one rectangle on each line";
    EXPECT_EQ(layout.marks[0].line, 0);
    EXPECT_EQ(layout.marks[1].line, 1);
    EXPECT_GT(layout.marks[0].y, layout.marks[1].y) << "the first line's mark is higher";
}

TEST_F(TextShaperTest, FontTagSwitchesAsset)
{
    const FontLibrary& fonts = SystemFonts();
    // A chain lists faces in the order they are tried, and both fonts have an "a", so the glyph
    // must come from the front face.
    const int dejavu = fonts.FindAsset("DejaVuSans")->Chain(FontStyle::Regular).front();
    const int noto = fonts.DefaultAsset()->Chain(FontStyle::Regular).front();
    const TextLayout layout = Lay("<font=\"DejaVuSans\">a</font>a");
    ASSERT_EQ(layout.glyphs.size(), 2u);
    EXPECT_EQ(layout.glyphs[0].faceId, dejavu) << "inside <font> the named asset";
    EXPECT_EQ(layout.glyphs[1].faceId, noto) << "after </font> the default asset";
}

TEST_F(TextShaperTest, BoldTagUsesTheBoldChain)
{
    const FontLibrary& fonts = SystemFonts();
    const TextLayout layout = Lay("<b>a</b>a");
    ASSERT_EQ(layout.glyphs.size(), 2u);
    // This compares face ids, so a glyph drawn from the regular face would fail even if it were
    // thickened to look bold.
    EXPECT_EQ(layout.glyphs[0].faceId, fonts.DefaultAsset()->Chain(FontStyle::Bold).front()) << "bold face";
    EXPECT_EQ(layout.glyphs[1].faceId, fonts.DefaultAsset()->Chain(FontStyle::Regular).front()) << "regular face";
}

TEST_F(TextShaperTest, UnknownFontFallsBackToDefaultWithALogLine)
{
    // A library of its own: each unknown name is logged once per library.
    FontLibrary fonts;
    // Nothing below can work without a default asset, so the test stops here if no system font
    // loads.
    ASSERT_TRUE(fonts.LoadSystemFonts());
    TextShaper shaper(fonts);
    const TextLayout layout = shaper.Layout("<font=\"NoSuchFont\">a</font>", {});
    ASSERT_EQ(layout.glyphs.size(), 1u);
    EXPECT_EQ(layout.glyphs[0].faceId, fonts.DefaultAsset()->Chain(FontStyle::Regular).front())
        << "an unknown asset draws in the default one";
    EXPECT_TRUE(Logs().Contains("[FontLibrary] Unknown font asset \"NoSuchFont\", using \"NotoSans\""))
        << "the fallback is logged";
}

// Scripts, fallback and direction ---------------------------------------------

struct FallbackCase {
    const char* name;
    std::string text;
    const char* faceFamily; // the family every glyph must come from, or "" for any
};

class TextFallback : public engine::testing::TextTest, public ::testing::WithParamInterface<FallbackCase> { };

TEST_P(TextFallback, EveryCharacterGetsARealGlyph)
{
    const FallbackCase& c = GetParam();
    const TextLayout layout = Lay(c.text);
    ASSERT_FALSE(layout.glyphs.empty());
    for (const auto& g : layout.glyphs) {
        EXPECT_NE(g.glyphIndex, 0u) << "no .notdef for unit " << g.cluster << " of " << c.text;
        // True for a non-empty family. The cases with an empty one mix scripts or use presentation
        // forms, and only require that a real glyph was found.
        if (*c.faceFamily) {
            // A prefix test on the face name. "Noto Sans Regular" does not match "Noto Sans
            // Hebrew", so the Latin, Greek and Cyrillic cases also prove that no script-specific
            // face was used.
            EXPECT_EQ(SystemFonts().Face(g.faceId)->Name().rfind(c.faceFamily, 0), 0u)
                << "unit " << g.cluster << " of " << c.text << " from " << c.faceFamily << ", got "
                << SystemFonts().Face(g.faceId)->Name();
        }
    }
}

// The native names of the UI languages, and one sentence per script.
INSTANTIATE_TEST_SUITE_P(Languages, TextFallback,
    ::testing::Values(FallbackCase { "French", "Français à l'œuvre, élève", "Noto Sans Regular" },
        FallbackCase { "Romanian", "Română șțăîâ", "Noto Sans Regular" },
        FallbackCase { "Turkish", "Türkçe ğışİ", "Noto Sans Regular" },
        FallbackCase { "CentralEuropean", "Čeština Magyar ő Slovenčina Slovenščina Hrvatski Polski ł", "Noto Sans Regular" },
        FallbackCase { "Baltic", "Eesti Lietuvių Latviešu ķļņ", "Noto Sans Regular" },
        FallbackCase { "Nordic", "Dansk ø Svenska å Suomi ä Norsk æ", "Noto Sans Regular" },
        FallbackCase { "Greek", "Ελληνικά", "Noto Sans Regular" },
        FallbackCase { "Cyrillic", "Русский Български Српски Українська ї", "Noto Sans Regular" },
        FallbackCase { "Hebrew", "עברית", "Noto Sans Hebrew" },
        FallbackCase { "Arabic", "العربية", "Noto Sans Arabic" },
        FallbackCase { "ArabicWithDiacritics", "مَرْحَبًا", "Noto Sans Arabic" },
        // What an Arabic shaper that writes contextual presentation forms gives.
        FallbackCase { "ArabicPresentationForms", "ﻣﺮﺣﺒﺎ ﺑﻜﻢ", "" },
        FallbackCase { "MixedLine", "Vordi Ελληνικά Русский עברית العربية 2024", "" }),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

struct RtlCase {
    const char* name;
    std::string text;
};

class TextRightToLeft : public engine::testing::TextTest, public ::testing::WithParamInterface<RtlCase> { };

TEST_P(TextRightToLeft, FirstLogicalCharacterIsAtTheRight)
{
    const TextLayout layout = Lay(GetParam().text);
    ASSERT_EQ(layout.LineCount(), 1);
    EXPECT_TRUE(layout.lines[0].rightToLeft) << "the paragraph direction comes from the first strong character";
    const auto first = GlyphsOf(layout, 0);
    ASSERT_FALSE(first.empty()) << "the first character has a glyph";
    // One line was asserted above and empty text has none, so the size is at least 1 and the
    // subtraction cannot wrap round.
    const std::uint32_t last = static_cast<std::uint32_t>(layout.text.size()) - 1;
    // The seeds lie far outside any layout position, so the first glyph replaces both.
    float maxX = -1e9f;
    float minX = 1e9f;
    for (const auto& g : layout.glyphs) {
        maxX = std::max(maxX, g.x);
        minX = std::min(minX, g.x);
    }
    // A unit can have more than one glyph, such as a letter with a separate mark, so the last one
    // in the list is compared here and the first one for the final character.
    EXPECT_FLOAT_EQ(first.back()->x, maxX) << "the first logical character is the rightmost glyph";
    const auto lastGlyphs = GlyphsOf(layout, last);
    ASSERT_FALSE(lastGlyphs.empty());
    EXPECT_FLOAT_EQ(lastGlyphs.front()->x, minX) << "the last logical character is the leftmost glyph";
}

// The case with a Latin word keeps Arabic at both ends. The Latin word runs left to right inside
// the line, but the first and last characters still belong at the outer edges.
INSTANTIATE_TEST_SUITE_P(Scripts, TextRightToLeft,
    ::testing::Values(RtlCase { "Hebrew", "שלום עולם" }, RtlCase { "Arabic", "مرحبا بالعالم" },
        RtlCase { "ArabicWithLatinWord", "مرحبا Vordi بالعالم" },
        RtlCase { "ArabicPresentationForms", "ﻣﺮﺣﺒﺎ ﺑﻜﻢ" }),
    [](const ::testing::TestParamInfo<RtlCase>& info) { return std::string(info.param.name); });

TEST_F(TextShaperTest, NumberInsideArabicKeepsItsDigitsLeftToRight)
{
    const std::string text = "السعر 1234 دينار";
    const TextLayout layout = Lay(text);
    // The first word has five letters and a blank follows, so the digits are units 6 to 9.
    const auto one = static_cast<std::uint32_t>(layout.text.find(u'1'));
    std::vector<float> xs;
    for (std::uint32_t i = one; i < one + 4; ++i) {
        const auto glyphs = GlyphsOf(layout, i);
        ASSERT_EQ(glyphs.size(), 1u) << "one glyph per digit";
        xs.push_back(glyphs[0]->x);
    }
    // The x values were collected in logical order, so sorted values mean that reading order and
    // screen order agree for the number.
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end())) << "digits 1, 2, 3, 4 run left to right";
    // Unit 0 belongs to the first word, which lies to the right of the number because the
    // paragraph itself runs right to left.
    EXPECT_GT(GlyphsOf(layout, 0).front()->x, xs.back()) << "the word before the number is right of it";
    EXPECT_LT(GlyphsOf(layout, static_cast<std::uint32_t>(layout.text.size()) - 1).front()->x, xs.front())
        << "the word after the number is left of it";
}

TEST_F(TextShaperTest, ForcedRightToLeftKeepsLatinWordsReadable)
{
    TextLayoutSettings settings;
    // Latin letters would make this a left-to-right paragraph under automatic detection, so the
    // direction has to be set.
    settings.direction = TextDirection::RightToLeft;
    const TextLayout layout = Lay("ab cd", settings);
    ASSERT_EQ(layout.LineCount(), 1);
    EXPECT_TRUE(layout.lines[0].rightToLeft) << "forced paragraph direction";
    EXPECT_LT(GlyphsOf(layout, 0).front()->x, GlyphsOf(layout, 1).front()->x) << "a before b";
    // Unit 2 is the blank, which makes c and d units 3 and 4. Only the order inside a word is
    // checked here.
    EXPECT_LT(GlyphsOf(layout, 3).front()->x, GlyphsOf(layout, 4).front()->x) << "c before d";
}

TEST_F(TextShaperTest, ArabicRightToLeftWrapsFromTheRight)
{
    TextLayoutSettings settings;
    // Two of the three equal words fit, so the break falls at the second blank.
    settings.wrapWidth = WidthOf("سلام سلام") + 0.5f;
    settings.alignment = TextAlignment::Right;
    const TextLayout layout = Lay("سلام سلام سلام", settings);
    ASSERT_EQ(layout.LineCount(), 2);
    // Each word has four letters, so the third starts at 4 + 1 + 4 + 1 = 10. The blank at the
    // break, unit 9, is not part of the new line.
    EXPECT_EQ(layout.lines[1].textStart, 10u) << "the third word starts the second line";
    EXPECT_NEAR(layout.lines[1].left + layout.lines[1].width, settings.wrapWidth, 0.01f) << "right aligned";
}

// A wrapped right-to-left paragraph breaks in reading order and only then
// turns each line round, so it reads from the top line down, each line from
// its right end.
struct RtlWrapCase {
    const char* name;
    std::string text;
    std::string sample; // the wrap width is this text's width, plus a little
    TextDirection direction;
};

class TextRightToLeftWrap : public engine::testing::TextTest, public ::testing::WithParamInterface<RtlWrapCase> { };

TEST_P(TextRightToLeftWrap, ReadsLineByLineFromTheTopRight)
{
    const RtlWrapCase& c = GetParam();
    TextLayoutSettings settings;
    settings.wrapWidth = WidthOf(c.sample) + 0.5f;
    settings.alignment = TextAlignment::Right;
    settings.direction = c.direction;
    const TextLayout layout = Lay(c.text, settings);
    // With three or more lines, a paragraph that was reversed as a whole before it was broken
    // would put its words on the wrong lines, which the reading-order check below can see.
    ASSERT_GE(layout.LineCount(), 3) << "the paragraph wraps onto several lines";
    for (const auto& line : layout.lines) {
        EXPECT_TRUE(line.rightToLeft) << "every line keeps the paragraph's right-to-left direction";
    }
    EXPECT_TRUE(engine::testing::ReadsFromTheRightLineByLine(layout)) << "lines follow in reading order";
    // The range runs from unit 0 up to the first blank, so it covers the first word alone,
    // whatever its length or script.
    const auto first = engine::testing::PlaceOf(layout, 0, static_cast<std::uint32_t>(layout.text.find(u' ')));
    EXPECT_EQ(first.line, 0) << "the first word is on the first line";
    EXPECT_TRUE(first.atRightEnd) << "at its right end";
}

// The last case starts with a Latin word, which would make automatic detection choose left to
// right, so it forces the direction. The others start with Hebrew or Arabic and let it be
// detected. In the mixed cases the Latin word stands in the middle of the paragraph and must not
// change the direction of the line it lands on.
INSTANTIATE_TEST_SUITE_P(Scripts, TextRightToLeftWrap,
    ::testing::Values(RtlWrapCase { "Hebrew", "שלום עולם ומלואו כולם יחד", "שלום עולם", TextDirection::Auto },
        RtlWrapCase { "HebrewWithLatinWord", "שלום עולם Vordi כולם יחד", "שלום עולם", TextDirection::Auto },
        RtlWrapCase { "Arabic", "مرحبا بكم في معرض السيارات", "مرحبا بكم", TextDirection::Auto },
        RtlWrapCase { "ArabicWithLatinWord", "مرحبا بكم Vordi معرض السيارات", "مرحبا بكم", TextDirection::Auto },
        RtlWrapCase { "ArabicPresentationForms", "ﻣﺮﺣﺒﺎ ﺑﻜﻢ ﻓﻲ ﻣﻌﺮﺽ ﺍﻟﺴﻴﺎﺭﺍﺕ", "ﻣﺮﺣﺒﺎ ﺑﻜﻢ", TextDirection::Auto },
        RtlWrapCase { "LatinFirstOnARightToLeftLabel", "Vordi مرحبا بكم في معرض", "مرحبا بكم", TextDirection::RightToLeft }),
    [](const ::testing::TestParamInfo<RtlWrapCase>& info) { return std::string(info.param.name); });

TEST_F(TextShaperTest, ArabicLettersTakeTheirJoinedForms)
{
    // Beh, yeh and teh join: initial, medial and final forms.
    const TextLayout word = Lay("بيت");
    ASSERT_EQ(word.glyphs.size(), 3u) << "one glyph per letter";
    const char* letters[] = { "ب", "ي", "ت" };
    for (std::uint32_t i = 0; i < 3; ++i) {
        // A letter laid out alone has no neighbours to join, so its glyph is the isolated form.
        // Both layouts use the same font chain and size, so a different index in the word means
        // that another form was chosen.
        const TextLayout alone = Lay(letters[i]);
        ASSERT_EQ(alone.glyphs.size(), 1u);
        const auto joined = GlyphsOf(word, i);
        ASSERT_EQ(joined.size(), 1u);
        EXPECT_NE(joined[0]->glyphIndex, alone.glyphs[0].glyphIndex) << "letter " << i << " is not in its isolated form";
    }
    // Lam and alef form one ligature.
    const TextLayout lamAlef = Lay("لا");
    // The text has two units, so a count of 1 shows that the pair was replaced by a single glyph.
    EXPECT_EQ(lamAlef.glyphs.size(), 1u) << "lam-alef is one glyph";
}

TEST_F(TextShaperTest, NonFiniteSettingsActAsUnset)
{
    TextLayoutSettings settings;
    // NaN compares false with everything, and an infinite spacing would make positions infinite,
    // so both have to be filtered before they enter the arithmetic. The result must equal a layout
    // with neither value set.
    settings.wrapWidth = std::numeric_limits<float>::quiet_NaN();
    settings.characterSpacing = std::numeric_limits<float>::infinity();
    const TextLayout layout = Lay("aaaa aaaa", settings);
    EXPECT_EQ(layout.LineCount(), 1) << "a NaN width does not wrap";
    EXPECT_NEAR(layout.width, WidthOf("aaaa aaaa"), 0.01f) << "an infinite spacing adds nothing";
    EXPECT_FLOAT_EQ(layout.boxWidth, layout.width) << "the box is the line";
}

TEST_F(TextShaperTest, LayoutIsDeterministic)
{
    TextLayoutSettings settings;
    settings.wrapWidth = 180.0f;
    const std::string text = "Vordi <mark=#FFFF0080>مرحبا 123</mark> <size=70%>Ελληνικά</size> שלום";
    // One shaper serves all three layouts, so state kept from an earlier call could change a later
    // one.
    TextShaper shaper(SystemFonts());
    const TextLayout a = shaper.Layout(text, settings);
    // Comes between the two equal calls, with other text and another size, to disturb anything the
    // shaper keeps.
    const TextLayout b = shaper.Layout("<size=200%>other text first</size>", settings);
    const TextLayout c = shaper.Layout(text, settings);
    // Stops on a different count, because the loop indexes both glyph lists together.
    ASSERT_EQ(a.glyphs.size(), c.glyphs.size());
    for (std::size_t i = 0; i < a.glyphs.size(); ++i) {
        EXPECT_EQ(a.glyphs[i].glyphIndex, c.glyphs[i].glyphIndex) << "glyph " << i;
        // Positions are compared exactly, without a tolerance, since the same input has to take
        // the same arithmetic path.
        EXPECT_EQ(a.glyphs[i].x, c.glyphs[i].x) << "glyph " << i << " x";
        EXPECT_EQ(a.glyphs[i].y, c.glyphs[i].y) << "glyph " << i << " y";
    }
    EXPECT_EQ(a.LineCount(), c.LineCount());
    EXPECT_EQ(a.marks.size(), c.marks.size());
}

}
}
