/*
 * Feeds tagged strings to RichText::Parse and checks the plain text that is left and the style of
 * one chosen UTF-16 unit. A case describes its expected style as a change to the base style, so
 * properties it does not mention must stay as they were. Some inputs appear in two cases, once for
 * a unit inside the tag and once for a unit after its close. Unknown or malformed tags have to
 * survive as literal characters.
 */
#include "engine/text/RichText.h"

#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

namespace engine {

// GoogleTest finds this by argument-dependent lookup when it prints a TextStyle, so it has to stay
// in the namespace of that type and outside the unnamed one. The int casts print colour channels
// as numbers instead of characters.
void PrintTo(const TextStyle& s, std::ostream* os)
{
    *os << "{font \"" << s.fontAsset << "\" size " << s.sizePx << " color " << int(s.color.r) << "," << int(s.color.g)
        << "," << int(s.color.b) << "," << int(s.color.a) << " bold " << s.bold << " italic " << s.italic << " mark "
        << s.markId << " " << int(s.markColor.r) << "," << int(s.markColor.g) << "," << int(s.markColor.b) << ","
        << int(s.markColor.a) << "}";
}

namespace {

using engine::testing::Utf8;

// The size of 40 px is what the percentages in the cases refer to: 60% gives 24 px and 50% gives
// 20 px.
TextStyle Base()
{
    TextStyle base;
    base.sizePx = 40.0f;
    base.color = Rgba8 { 10, 20, 30, 255 };
    return base;
}

struct ParseCase {
    const char* name;
    std::string input;
    std::u16string text;
    // Tags do not count: in "<size=60%>ab</size>c" unit 2 is the c.
    std::size_t unit; // whose style is checked
    std::function<void(TextStyle&)> expected; // applied to the base style
};

class RichTextParse : public engine::testing::TextTest, public ::testing::WithParamInterface<ParseCase> { };

TEST_P(RichTextParse, GivesTextAndStyle)
{
    const ParseCase& c = GetParam();
    const RichText rich = RichText::Parse(c.input, Base());
    // Both sides are converted to UTF-8 so that a failure prints readable text. The test stops
    // here on a mismatch, because a unit index has no meaning in the wrong text.
    ASSERT_EQ(Utf8(rich.Text()), Utf8(c.text)) << "plain text of " << c.input;
    ASSERT_LT(c.unit, rich.Text().size());
    TextStyle expected = Base();
    c.expected(expected);
    EXPECT_EQ(rich.StyleAt(c.unit), expected) << "style of unit " << c.unit << " in " << c.input;
}

// For units that must keep the base style, such as those after a closed tag or in text kept
// literally.
auto Same = [](TextStyle&) {};

// Nested percentages refer to the base size, not to the enclosing tag: 200% inside 50% gives 80
// px, where multiplying the two would give 40 px. Sizes are capped: 100000% of 40 px is 40000 px
// and becomes 1024 px. Closing a nested size returns to the enclosing 20 px. A line feed followed
// by a carriage return makes a single break. The malformed UTF-8 input is written as two adjacent
// literals because the hex escape would otherwise take in the b.
INSTANTIATE_TEST_SUITE_P(Tags, RichTextParse,
    ::testing::Values(
        ParseCase { "PercentSize", "<size=60%>ab</size>c", u"abc", 0, [](TextStyle& s) { s.sizePx = 24.0f; } },
        ParseCase { "SizeClosed", "<size=60%>ab</size>c", u"abc", 2, Same },
        ParseCase { "AbsoluteSize", "<size=20>a", u"a", 0, [](TextStyle& s) { s.sizePx = 20.0f; } },
        ParseCase { "PixelSize", "<size=12px>a", u"a", 0, [](TextStyle& s) { s.sizePx = 12.0f; } },
        ParseCase { "PercentOfBaseWhenNested", "<size=50%><size=200%>a</size>b", u"ab", 0,
            [](TextStyle& s) { s.sizePx = 80.0f; } },
        ParseCase { "NestedSizePops", "<size=50%><size=200%>a</size>b", u"ab", 1,
            [](TextStyle& s) { s.sizePx = 20.0f; } },
        ParseCase { "HugeSizeClamped", "<size=100000%>a", u"a", 0, [](TextStyle& s) { s.sizePx = 1024.0f; } },
        ParseCase { "LineBreakTag", "a<br>b", u"a\nb", 1, Same },
        ParseCase { "LineFeedCarriageReturn", "a\n\rb", u"a\nb", 2, Same },
        ParseCase { "TabIsBlank", "a\tb", u"a b", 1, Same },
        ParseCase { "ColorWithAlpha", "<color=#FF000080>r</color>g", u"rg", 0,
            [](TextStyle& s) { s.color = { 255, 0, 0, 128 }; } },
        ParseCase { "ColorClosed", "<color=#FF000080>r</color>g", u"rg", 1, Same },
        ParseCase { "ColorShortHex", "<color=#0F0>g", u"g", 0, [](TextStyle& s) { s.color = { 0, 255, 0, 255 }; } },
        ParseCase { "ColorName", "<COLOR=Red>r", u"r", 0, [](TextStyle& s) { s.color = { 255, 0, 0, 255 }; } },
        ParseCase { "ColorQuoted", "<color=\"#0000FF\">b", u"b", 0, [](TextStyle& s) { s.color = { 0, 0, 255, 255 }; } },
        ParseCase { "FontQuoted", "<font=\"DejaVuSans\">x</font>y", u"xy", 0,
            [](TextStyle& s) { s.fontAsset = "DejaVuSans"; } },
        ParseCase { "FontClosed", "<font=\"DejaVuSans\">x</font>y", u"xy", 1, Same },
        ParseCase { "FontUnquotedWithBlank", "<font=VordiBlock-Bold SDF>v</font>", u"v", 0,
            [](TextStyle& s) { s.fontAsset = "VordiBlock-Bold SDF"; } },
        ParseCase { "MarkSixDigits", "<mark=#B3CC23>v</mark>", u"v", 0,
            [](TextStyle& s) { s.markId = 0; s.markColor = { 0xB3, 0xCC, 0x23, 0xFF }; } },
        ParseCase { "SecondMarkNewId", "<mark=#FFFF0080>a</mark><mark=#FFFF0080>b</mark>", u"ab", 1,
            [](TextStyle& s) { s.markId = 1; s.markColor = { 255, 255, 0, 128 }; } },
        ParseCase { "Bold", "<b>x</b>y", u"xy", 0, [](TextStyle& s) { s.bold = true; } },
        ParseCase { "BoldClosed", "<b>x</b>y", u"xy", 1, Same },
        ParseCase { "Italic", "<i>x</i>", u"x", 0, [](TextStyle& s) { s.italic = true; } },
        ParseCase { "StrayCloseDropped", "</color></size>x", u"x", 0, Same },
        ParseCase { "UnknownTagLiteral", "<blink>x</blink>", u"<blink>x</blink>", 7, Same },
        ParseCase { "BadSizeLiteral", "<size=abc>x", u"<size=abc>x", 10, Same },
        ParseCase { "BadColorLiteral", "<color=#12345>x", u"<color=#12345>x", 14, Same },
        ParseCase { "LoneAngleLiteral", "a < b <b>c", u"a < b c", 6, [](TextStyle& s) { s.bold = true; } },
        ParseCase { "UnclosedAngleLiteral", "a<3", u"a<3", 1, Same },
        ParseCase { "MalformedUtf8Replaced", "a\xFF" "b", u"a\uFFFDb", 2, Same },
        ParseCase { "HebrewAndArabicKept", "<b>עב</b>عر", u"עבعر", 2, Same }),
    [](const ::testing::TestParamInfo<ParseCase>& info) { return std::string(info.param.name); });

}
}
