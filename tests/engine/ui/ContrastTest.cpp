/*
 * Checks the contrast ratio and layer blending of Contrast against values known beforehand. A
 * table of colour pairs goes through Ratio, two greys one level apart pin the text minimum between
 * them, and Over is tried with half, full and zero alpha. No world or canvas is involved.
 */
#include "engine/ui/Contrast.h"

#include <gtest/gtest.h>

using namespace engine::ui;

namespace {

Color Grey(int level)
{
    // The cast comes before the division: 0x77 is 119, so the channels get 119 / 255 = 0.467,
    // where integer division would give 0.
    const float c = static_cast<float>(level) / 255.0f;
    return { c, c, c, 1.0f };
}

struct RatioCase {
    const char* what;
    Color a;
    Color b;
    float expected;
};

}

// Published reference pairs: #767676 is the lightest grey that passes on
// white, #777777 the first that fails.
TEST(ContrastTest, RatiosMatchThePublishedReferencePairs)
{
    const RatioCase cases[] = {
        { "black on white", Grey(0), Grey(255), 21.0f },
        { "white on black, order does not matter", Grey(255), Grey(0), 21.0f },
        { "a colour on itself", Grey(200), Grey(200), 1.0f },
        { "#767676 on white", Grey(0x76), Grey(255), 4.54f },
        { "#777777 on white", Grey(0x77), Grey(255), 4.48f },
        { "pure red on white", { 1.0f, 0.0f, 0.0f, 1.0f }, Grey(255), 4.0f },
        { "alpha is not part of the ratio", { 0.0f, 0.0f, 0.0f, 0.1f }, Grey(255), 21.0f },
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(Contrast::Ratio(c.a, c.b), c.expected, 0.01f) << c.what;
    }
    // Two greys one level apart leave the minimum little room: above about 4.48 and at most about
    // 4.54.
    EXPECT_LT(Contrast::Ratio(Grey(0x77), Grey(255)), Contrast::MinimumForText) << "#777777 on white is below the text minimum";
    EXPECT_GE(Contrast::Ratio(Grey(0x76), Grey(255)), Contrast::MinimumForText) << "#767676 on white meets it";
}

TEST(ContrastTest, ATranslucentLayerBlendsWithWhatIsUnderIt)
{
    // The layer gives 0 x 0.5 and the white under it 1 x (1 - 0.5), which adds up to 0.5.
    const Color halfBlack = Contrast::Over({ 0.0f, 0.0f, 0.0f, 0.5f }, Grey(255));
    EXPECT_NEAR(halfBlack.x, 0.5f, 1e-6f) << "half-transparent black over white is mid grey";
    EXPECT_EQ(halfBlack.w, 1.0f) << "the result is opaque";
    const Color opaque = Contrast::Over({ 0.2f, 0.4f, 0.6f, 1.0f }, Grey(255));
    EXPECT_NEAR(opaque.y, 0.4f, 1e-6f) << "an opaque layer hides what is under it";
    const Color clear = Contrast::Over({ 0.2f, 0.4f, 0.6f, 0.0f }, Grey(0));
    EXPECT_NEAR(clear.z, 0.0f, 1e-6f) << "a clear layer leaves what is under it";
}
