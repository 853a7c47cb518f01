/*
 * Runs the whole path from tagged text to pixels: TextShaper makes a layout, RenderToImage draws
 * it with glyphs from a GlyphAtlas, and WritePng stores the result. The tests then read single
 * pixels, or load the PNG again, to check colour, drawing order and extent. Layout y points up
 * from the top of the text, so positions below the top are negative, while image rows count
 * downwards. Code that looks up a layout position in the image therefore has to flip the sign.
 */
#include "engine/text/TextRasterizer.h"

#include "engine/image/ImageCodec.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextShaper.h"
#include "TextTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace engine {
namespace {

using engine::testing::SystemFonts;

class TextRasterizerTest : public engine::testing::TextTest { };

// Keeps the layout beside the image, so that a test can work out from it where a glyph or mark
// should appear in the pixels.
struct Rendered {
    TextLayout layout;
    TextImage image;
};

// The shaper and atlas end with this call, so tests work only on the finished layout and image and
// share no cached glyphs.
Rendered Render(std::string_view text, TextLayoutSettings settings = {}, TextRenderOptions options = {})
{
    TextShaper shaper(SystemFonts());
    GlyphAtlas atlas(SystemFonts());
    Rendered r;
    r.layout = shaper.Layout(text, settings);
    r.image = RenderToImage(r.layout, atlas, options);
    return r;
}

TEST_F(TextRasterizerTest, GlyphPixelsKeepTheirColourInStraightAlpha)
{
    const Rendered r = Render("<color=#FF0000>red</color> <color=#0000FF>blue</color>");
    ASSERT_GT(r.image.width, 0);
    // Tags are absent from layout.text, so this finds the blank between the words: unit 3, right
    // after "red".
    const std::uint32_t split = static_cast<std::uint32_t>(r.layout.text.find(u' '));
    float splitX = 0.0f;
    for (const auto& g : r.layout.glyphs) {
        // A blank draws no pixels, so its x separates the two words without cutting through a
        // glyph.
        if (g.cluster == split) {
            splitX = g.x;
        }
    }
    int red = 0;
    int blue = 0;
    for (int y = 0; y < r.image.height; ++y) {
        for (int x = 0; x < r.image.width; ++x) {
            const Rgba8 p = r.image.At(x, y);
            if (p.a == 0) {
                continue;
            }
            const bool left = static_cast<float>(x) < splitX;
            // Straight alpha leaves the colour unmultiplied: a half covered edge pixel of the red
            // word is (255, 0, 0, 128), not (128, 0, 0, 128).
            EXPECT_EQ(p, left ? (Rgba8 { 255, 0, 0, p.a }) : (Rgba8 { 0, 0, 255, p.a }))
                << "pixel " << x << "," << y << " keeps the pure word colour, coverage only in alpha";
            (left ? red : blue) += p.a == 255;
        }
    }
    EXPECT_GT(red, 50) << "the red word has solid pixels";
    EXPECT_GT(blue, 50) << "the blue word has solid pixels";
}

TEST_F(TextRasterizerTest, MarkIsDrawnBehindTheText)
{
    TextRenderOptions options;
    options.background = Rgba8 { 0, 0, 0, 255 };
    TextLayoutSettings settings;
    settings.color = Rgba8 { 255, 255, 255, 255 };
    const Rendered r = Render("<mark=#00FF00>HH</mark>", settings, options);
    ASSERT_EQ(r.layout.marks.size(), 1u);
    const MarkRect& mark = r.layout.marks[0];
    // A mark with y -40 and height 40 has its middle at -20 in the layout, which is row 20 of the
    // image.
    const int middleRow = static_cast<int>(-(mark.y + mark.height / 2.0f));
    int green = 0;
    int white = 0;
    // Leaves out the outermost columns, which the mark may cover only in part.
    for (int x = static_cast<int>(mark.x) + 1; x < static_cast<int>(mark.x + mark.width) - 1; ++x) {
        const Rgba8 p = r.image.At(x, middleRow);
        green += p == Rgba8 { 0, 255, 0, 255 };
        white += p == Rgba8 { 255, 255, 255, 255 };
    }
    EXPECT_GT(green, 0) << "the mark shows between the stems";
    EXPECT_GT(white, 0) << "the stems are drawn over the mark";
    // The mark spans its whole line: its corners are the corners of the box.
    EXPECT_EQ(r.image.At(0, 0), (Rgba8 { 0, 255, 0, 255 })) << "the mark reaches the top-left of its line";
    // The end of the mark is exclusive: an end at 50.3 rounds to 50, so the last covered column is
    // 49. The bottom row is found in the same way.
    const int right = static_cast<int>(std::lround(mark.x + mark.width)) - 1;
    const int bottom = static_cast<int>(std::lround(-mark.y)) - 1;
    EXPECT_GE(right, r.image.width - 2) << "the mark ends at the line end";
    EXPECT_EQ(r.image.At(right, bottom), (Rgba8 { 0, 255, 0, 255 })) << "and reaches its bottom-right";
    EXPECT_EQ(r.image.At(right + 1, bottom), (Rgba8 { 0, 0, 0, 255 })) << "and no further";
}

TEST_F(TextRasterizerTest, EmptyLayoutGivesAnEmptyImageThatIsNotWritten)
{
    const Rendered r = Render("");
    EXPECT_EQ(r.image.width * r.image.height, 0) << "nothing to draw";
    EXPECT_FALSE(WritePng(r.image, std::filesystem::path(::testing::TempDir()) / "empty.png")) << "no empty PNG";
}

// A sample of every script the UI shows, written as a PNG for a person to
// look at (VORDI_TEXT_PREVIEW=path also writes it there), and read back.
TEST_F(TextRasterizerTest, WritesAPreviewOfTheUiScripts)
{
    const std::string sample = "English: The quick brown fox jumps over the lazy dog.\n\r"
                               "Français : « Où est la forêt ? » Élève, garçon, œuvre, déjà vu.\n\r"
                               "Ελληνικά: Γειά σου κόσμε, ψυχή, ζωή.\n\r"
                               "Русский: Съешь же ещё этих мягких булок.\n\r"
                               "עברית: שלום עולם, מחיר 1234 ש״ח\n\r"
                               "العربية: مرحبا بالعالم، السعر 1234 دينار\n\r"
                               "A <mark=#FFD70099>marked</mark> word and a <color=#E03020>coloured</color> word, "
                               "<size=60%>small</size>, <b>bold</b>, <i>italic</i>.";
    TextLayoutSettings settings;
    settings.fontSize = 32.0f;
    settings.color = Rgba8 { 20, 20, 30, 255 };
    settings.wrapWidth = 900.0f;
    TextRenderOptions options;
    options.background = Rgba8 { 255, 255, 255, 255 };
    options.padding = 16;
    const Rendered r = Render(sample, settings, options);
    // Six line breaks give seven lines, which holds only while no sample line is wider than the
    // wrap width.
    EXPECT_EQ(r.layout.LineCount(), 7) << "seven sample lines";
    for (const auto& g : r.layout.glyphs) {
        // Glyph index 0 is the font's missing-glyph shape, so it would mean that no face in the
        // chain had the character.
        EXPECT_NE(g.glyphIndex, 0u) << "no missing glyph at unit " << g.cluster;
    }

    const auto file = std::filesystem::path(::testing::TempDir()) / "text-preview.png";
    ASSERT_TRUE(WritePng(r.image, file)) << "the preview is written";
    const auto back = ImageCodec::Load(file);
    ASSERT_TRUE(back.has_value()) << "the PNG reads back";
    EXPECT_EQ(back->width, r.image.width);
    EXPECT_EQ(back->height, r.image.height);
    // PNG is lossless, so the bytes must match exactly, alpha included.
    EXPECT_EQ(back->pixels, r.image.rgba) << "the PNG holds the image";
    // An unset variable gives null and one set to nothing gives an empty string; both skip the
    // copy.
    if (const char* preview = std::getenv("VORDI_TEXT_PREVIEW"); preview && *preview) {
        EXPECT_TRUE(WritePng(r.image, preview)) << "the preview is copied to " << preview;
    }
}

}
}
