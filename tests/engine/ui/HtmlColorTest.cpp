/*
 * Runs a table of colour strings through HtmlColor::Parse and checks whether each is accepted and,
 * for the accepted ones, the four channels in red, green, blue, alpha order.
 */
#include "engine/ui/HtmlColor.h"

#include <gtest/gtest.h>

using namespace engine::ui;

namespace {
struct ColorCase {
    const char* text;
    bool ok;
    engine::Vec4 expected;
};
class HtmlColorTable : public ::testing::TestWithParam<ColorCase> { };
}

TEST_P(HtmlColorTable, ParsesOrRefuses)
{
    const auto& c = GetParam();
    auto got = HtmlColor::Parse(c.text);
    // A fatal check: on a mismatch the test returns here, so the dereference below is reached only
    // when a value exists.
    ASSERT_EQ(got.has_value(), c.ok) << "\"" << c.text << "\" should " << (c.ok ? "parse" : "be refused");
    if (c.ok) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR((*got)[i], c.expected[i], 1e-6f) << "\"" << c.text << "\" channel " << i;
        }
    }
}

// Short forms double each digit, so the 8 in #F80 becomes 0x88, 136 of 255; without alpha digits
// the alpha is 1.
INSTANTIATE_TEST_SUITE_P(HtmlColor, HtmlColorTable,
    ::testing::Values(ColorCase { "#FF8000", true, { 1.0f, 128 / 255.0f, 0.0f, 1.0f } },
        ColorCase { "#ff800080", true, { 1.0f, 128 / 255.0f, 0.0f, 128 / 255.0f } },
        ColorCase { "#F80", true, { 1.0f, 136 / 255.0f, 0.0f, 1.0f } },
        ColorCase { "#F808", true, { 1.0f, 136 / 255.0f, 0.0f, 136 / 255.0f } },
        ColorCase { "Red", true, { 1.0f, 0.0f, 0.0f, 1.0f } },
        ColorCase { "grey", true, { 128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f } },
        ColorCase { "FF8000", false, {} }, ColorCase { "#FF800", false, {} }, ColorCase { "#GG0000", false, {} },
        ColorCase { "#", false, {} }, ColorCase { "", false, {} }, ColorCase { "#FF8000FF00", false, {} }, ColorCase { "redish", false, {} }));
