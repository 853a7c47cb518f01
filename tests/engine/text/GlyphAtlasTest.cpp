/*
 * Exercises GlyphAtlas as a cache from face, glyph index and pixel size to a packed rectangle on a
 * square page. A test turns a character into a glyph index with the default font's first regular
 * face, asks the atlas for it, then inspects the returned entry, the page pixels or the counters.
 * Small pages and low page caps force the overflow paths with few glyphs. Some tests keep entry
 * pointers over later Get calls, so entries must stay at their address while the atlas grows.
 */
#include "engine/text/GlyphAtlas.h"

#include "engine/text/FontLibrary.h"
#include "TextTestSupport.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using engine::testing::SystemFonts;

int NotoFace()
{
    return SystemFonts().DefaultAsset()->Chain(FontStyle::Regular).front();
}

// A glyph index has a meaning only within its own face, so this looks it up in the same face that
// the tests pass to Get.
std::uint32_t GlyphFor(char32_t c)
{
    return SystemFonts().Face(NotoFace())->GlyphIndex(c);
}

class GlyphAtlasTest : public engine::testing::TextTest {
protected:
    void SetUp() override
    {
        TextTest::SetUp();
    }
};

TEST_F(GlyphAtlasTest, ReusesCachedGlyphs)
{
    GlyphAtlas atlas(SystemFonts(), 256, 2);
    const AtlasGlyph* first = atlas.Get(NotoFace(), GlyphFor(U'A'), 32.0f);
    ASSERT_NE(first, nullptr) << "A is rasterised";
    // Taken after the first render, so the comparison below measures just the repeated request.
    const int rendered = atlas.RasterisedCount();
    const AtlasGlyph* again = atlas.Get(NotoFace(), GlyphFor(U'A'), 32.0f);
    EXPECT_EQ(again, first) << "the same key gives the cached glyph";
    EXPECT_EQ(atlas.RasterisedCount(), rendered) << "a cache hit renders nothing";
    EXPECT_EQ(atlas.CachedGlyphCount(), 1);
    const AtlasGlyph* bigger = atlas.Get(NotoFace(), GlyphFor(U'A'), 48.0f);
    ASSERT_NE(bigger, nullptr);
    EXPECT_NE(bigger, first) << "another size is another entry";
    EXPECT_GT(bigger->height, first->height) << "a bigger size has a taller bitmap";
}

TEST_F(GlyphAtlasTest, GlyphHasCoverageInsideItsRectAndBlanksHaveNone)
{
    GlyphAtlas atlas(SystemFonts(), 256, 1);
    const AtlasGlyph* h = atlas.Get(NotoFace(), GlyphFor(U'H'), 32.0f);
    ASSERT_NE(h, nullptr);
    EXPECT_GT(h->bearingY, 15) << "a capital stands well above the baseline";
    int solid = 0;
    const auto& pixels = atlas.PagePixels(h->page);
    for (int y = h->y; y < h->y + h->height; ++y) {
        for (int x = h->x; x < h->x + h->width; ++x) {
            // Pages hold one coverage byte per texel, row by row: texel (3, 2) on a 256 px page is
            // at 2 * 256 + 3 = 515. A fully covered texel adds 1, others add 0.
            solid += pixels[static_cast<std::size_t>(y) * atlas.PageSize() + x] == 255;
        }
    }
    EXPECT_GT(solid, 40) << "H has fully covered stems";
    // UVs are fractions of the page edge: a glyph 20 texels wide spans 20 / 256 = 0.078125.
    EXPECT_NEAR(h->u1 - h->u0, static_cast<float>(h->width) / 256.0f, 1e-6f) << "UV width matches the texel width";

    const AtlasGlyph* blank = atlas.Get(NotoFace(), GlyphFor(U' '), 32.0f);
    ASSERT_NE(blank, nullptr) << "a blank is a valid glyph";
    // Page -1 marks a valid entry without pixels, which tells it apart from the null given for a
    // refused glyph.
    EXPECT_EQ(blank->page, -1) << "a blank takes no atlas space";
}

TEST_F(GlyphAtlasTest, OpensASecondPageWhenTheFirstIsFull)
{
    GlyphAtlas atlas(SystemFonts(), 64, 4);
    std::vector<const AtlasGlyph*> glyphs;
    for (char32_t c : std::u32string(U"ABCDEFGHIJKLMN")) {
        const AtlasGlyph* g = atlas.Get(NotoFace(), GlyphFor(c), 28.0f);
        ASSERT_NE(g, nullptr) << "glyph for " << static_cast<int>(c);
        glyphs.push_back(g);
    }
    EXPECT_GE(atlas.PageCount(), 2) << "14 capitals at 28 px do not fit one 64 px page";
    EXPECT_LE(atlas.PageCount(), 4) << "within the cap";
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const AtlasGlyph& a = *glyphs[i];
        EXPECT_LE(a.x + a.width, 64) << "glyph " << i << " inside its page";
        EXPECT_LE(a.y + a.height, 64) << "glyph " << i << " inside its page";
        // Starting at i + 1 checks a pair once and keeps a glyph from being compared with itself.
        for (std::size_t j = i + 1; j < glyphs.size(); ++j) {
            const AtlasGlyph& b = *glyphs[j];
            // Touching edges count as apart: a glyph at x 0 with width 10 ends at 10, where its
            // neighbour may start.
            const bool apart = a.page != b.page || a.x + a.width <= b.x || b.x + b.width <= a.x
                || a.y + a.height <= b.y || b.y + b.height <= a.y;
            EXPECT_TRUE(apart) << "glyphs " << i << " and " << j << " do not overlap";
        }
    }
}

TEST_F(GlyphAtlasTest, RefusesGlyphsPastThePageCapWithOneLogLine)
{
    GlyphAtlas atlas(SystemFonts(), 32, 1);
    int refused = 0;
    for (char32_t c : std::u32string(U"ABCDEFGHIJ")) {
        // A refusal does not end the loop, so several glyphs can overflow before the log lines are
        // counted.
        refused += atlas.Get(NotoFace(), GlyphFor(c), 24.0f) == nullptr;
    }
    EXPECT_EQ(atlas.PageCount(), 1) << "never more pages than the cap";
    EXPECT_GT(refused, 0) << "ten capitals do not fit one 32 px page";
    int fullLines = 0;
    for (const auto& line : Logs().CapturedLines()) {
        // With start position 0, rfind can match only at the beginning of the line, which makes
        // this a prefix test.
        fullLines += line.rfind("[GlyphAtlas] Atlas full: 1 pages of 32x32", 0) == 0;
    }
    EXPECT_EQ(fullLines, 1) << "the overflow is logged once";
}

TEST_F(GlyphAtlasTest, DirtyRectTracksNewGlyphsUntilCleared)
{
    GlyphAtlas atlas(SystemFonts(), 128, 1);
    const AtlasGlyph* a = atlas.Get(NotoFace(), GlyphFor(U'a'), 20.0f);
    ASSERT_NE(a, nullptr);
    AtlasDirtyRect dirty = atlas.DirtyRect(0);
    EXPECT_LE(dirty.x, a->x);
    EXPECT_LE(dirty.y, a->y);
    EXPECT_GE(dirty.x + dirty.width, a->x + a->width) << "the dirty rect covers the new glyph";
    EXPECT_GE(dirty.y + dirty.height, a->y + a->height) << "the dirty rect covers the new glyph";
    atlas.ClearDirty(0);
    EXPECT_TRUE(atlas.DirtyRect(0).Empty()) << "cleared after upload";
    atlas.Get(NotoFace(), GlyphFor(U'a'), 20.0f);
    EXPECT_TRUE(atlas.DirtyRect(0).Empty()) << "a cache hit changes no texel";
    const AtlasGlyph* b = atlas.Get(NotoFace(), GlyphFor(U'b'), 20.0f);
    ASSERT_NE(b, nullptr);
    dirty = atlas.DirtyRect(0);
    // A rect still joined with the earlier glyph would start at the smaller x of the two or be
    // wider than b.
    EXPECT_EQ(dirty.x, b->x) << "only the new glyph is dirty";
    EXPECT_EQ(dirty.width, b->width) << "only the new glyph is dirty";
}

TEST_F(GlyphAtlasTest, BadKeysGiveNothing)
{
    GlyphAtlas atlas(SystemFonts(), 64, 1);
    EXPECT_EQ(atlas.Get(-1, 1, 32.0f), nullptr) << "unknown face";
    EXPECT_EQ(atlas.Get(NotoFace(), 1, 0.0f), nullptr) << "zero size";
    EXPECT_EQ(atlas.Get(NotoFace(), 0xFFFFFF, 32.0f), nullptr) << "glyph index past the font";
    EXPECT_TRUE(Logs().Contains("[GlyphAtlas] Cannot rasterise glyph 16777215")) << "the bad glyph is logged";
    // A new page would be just as small, so the glyph has to be refused before one is opened;
    // otherwise the page count below would be 1.
    EXPECT_EQ(atlas.Get(NotoFace(), GlyphFor(U'W'), 200.0f), nullptr) << "a glyph larger than a page";
    EXPECT_EQ(atlas.PageCount(), 0) << "nothing was packed";
}

}
}
