/*
 * Checks what a canvas puts into its mesh for images, groups, masks and text. A test builds
 * widgets with Box below the fixture's Root, sets component fields and calls d.Step(), after which
 * canvas->Mesh() holds the matching vertices, indices and draw commands. VerticesOf and Bounds
 * turn a command into a rectangle to compare with one worked out by hand. The text tests also
 * query the component itself, in one case after changes with no further step.
 */
#include "UiFixture.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/Text.h"

#include <algorithm>

using namespace uitest;

namespace {

using DrawTest = UiFixture;

// Vertices of the mesh that fall in [first, first + count) of the index buffer.
std::vector<UiVertex> VerticesOf(const UiMesh& mesh, const UiDrawCommand& c)
{
    // The result follows the index buffer, so a vertex shared by two triangles appears twice and
    // each run of three entries is one triangle. The area sum in the fill test depends on that.
    std::vector<UiVertex> out;
    for (uint32_t i = c.firstIndex; i < c.firstIndex + c.indexCount; ++i) {
        out.push_back(mesh.vertices[mesh.indices[i]]);
    }
    return out;
}

Rect Bounds(const std::vector<UiVertex>& vs)
{
    // The box starts inside out, so the first vertex sets both corners. An empty list leaves it
    // infinite and inverted, so make sure there is something to measure first.
    Vec2 mn { INFINITY }, mx { -INFINITY };
    for (auto& v : vs) {
        mn = glm::min(mn, Vec2(v.position));
        mx = glm::max(mx, Vec2(v.position));
    }
    return Rect::MinMax(mn, mx);
}

}

TEST_F(DrawTest, SlicedImageKeepsItsBordersAndStretchesTheMiddle)
{
    auto& rt = Box(Root(), "Panel", { 100, 100 }, { 200, 100 });
    auto& img = rt.Owner().AddComponent<ui::Image>();
    Sprite s;
    s.textureSize = { 64, 64 };
    s.rect = { 0, 0, 64, 64 };
    s.border = { 10, 10, 10, 10 };
    img.sprite = s;
    img.type = ImageType::Sliced;
    d.Step();
    const UiMesh& mesh = canvas->Mesh();
    // Nine quads of two triangles make 54 indices. This is an ASSERT because the pointers below
    // reach into the vertex array up to the fifth quad.
    ASSERT_EQ(mesh.indices.size(), 9u * 6u) << "nine quads";
    // The first quad is the bottom-left corner: 10 x 10 on screen and in texels.
    const UiVertex* v = &mesh.vertices[0];
    // These checks rely on the vertex order within a quad: entry 0 is the lower left corner and
    // entry 2 the one diagonally opposite.
    EXPECT_EQ(Vec2(v[0].position), Vec2(100, 100)) << "corner starts at the rect's corner";
    EXPECT_EQ(Vec2(v[2].position), Vec2(110, 110)) << "the corner keeps the 10 px border";
    EXPECT_NEAR(v[2].uv.x, 10.0f / 64.0f, 1e-6f) << "and samples the 10 texel border";
    // The centre quad (index 4) stretches from 110 to 290.
    const UiVertex* centre = &mesh.vertices[4 * 4];
    // With four vertices a quad, quad 4 starts at vertex 16. The panel ends at (300, 200), so its
    // far borders begin at (290, 190).
    EXPECT_EQ(Vec2(centre[0].position), Vec2(110, 110)) << "centre starts inside the borders";
    EXPECT_EQ(Vec2(centre[2].position), Vec2(290, 190)) << "and ends inside the far borders";
}

TEST_F(DrawTest, FillAmountCutsTheImage)
{
    auto& rt = Box(Root(), "Bar", { 0, 0 }, { 200, 100 });
    auto& img = rt.Owner().AddComponent<ui::Image>();
    img.type = ImageType::Filled;
    img.fillMethod = FillMethod::Horizontal;
    img.fillAmount = 0.25f;
    d.Step();
    ASSERT_EQ(canvas->Mesh().commands.size(), 1u);
    EXPECT_TRUE(Near(Bounds(VerticesOf(canvas->Mesh(), canvas->Mesh().commands[0])), { 0, 0, 50, 100 })) << "a quarter of the width from the left";

    // The amount is still 0.25, so the same 50 px strip now starts at 200 - 50 = 150.
    img.fillOrigin = FillOrigin::Right;
    d.Step();
    EXPECT_TRUE(Near(Bounds(VerticesOf(canvas->Mesh(), canvas->Mesh().commands[0])), { 150, 0, 50, 100 })) << "from the right";

    img.fillMethod = FillMethod::Radial360;
    img.fillOrigin = FillOrigin::Top;
    img.fillAmount = 0.5f;
    d.Step();
    auto vs = VerticesOf(canvas->Mesh(), canvas->Mesh().commands[0]);
    EXPECT_TRUE(Near(Bounds(vs), { 100, 0, 100, 100 })) << "half a clockwise sweep from the top covers the right half exactly";
    // Bounds alone would miss a hole in the fan, so the triangle areas are summed too. Each is
    // half the cross product of two edges, and abs makes the winding order irrelevant.
    float area = 0.0f;
    for (size_t i = 0; i + 2 < vs.size(); i += 3) {
        Vec2 a = vs[i].position, b = vs[i + 1].position, c = vs[i + 2].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    EXPECT_NEAR(area, 100.0f * 100.0f, 0.5f) << "the fan's triangles cover the right half without gaps";

    img.fillAmount = 0.0f;
    d.Step();
    EXPECT_TRUE(canvas->Mesh().indices.empty()) << "nothing at fill 0";
}

TEST_F(DrawTest, GroupAlphaMultipliesDownTheTree)
{
    auto& outer = Box(Root(), "Outer", { 0, 0 }, { 100, 100 });
    outer.Owner().AddComponent<CanvasGroup>().alpha = 0.5f;
    auto& inner = Box(outer.Owner(), "Inner", { 0, 0 }, { 100, 100 });
    inner.Owner().AddComponent<CanvasGroup>().alpha = 0.5f;
    inner.Owner().AddComponent<ui::Image>().color = { 1, 1, 1, 0.8f };
    d.Step();
    // Guards the vertices[0] reads below, which would run past the end of an empty mesh.
    ASSERT_FALSE(canvas->Mesh().vertices.empty());
    EXPECT_NEAR(canvas->Mesh().vertices[0].color.w, 0.2f, 1e-6f) << "0.5 x 0.5 x 0.8";
    inner.Owner().GetComponent<CanvasGroup>()->ignoreParentGroups = true;
    d.Step();
    EXPECT_NEAR(canvas->Mesh().vertices[0].color.w, 0.4f, 1e-6f) << "ignoring the parent group drops its 0.5";
    // Both changes are needed: while the inner group ignores its parents, the outer alpha of 0
    // would not reach the image and it would still draw at 0.4.
    outer.Owner().GetComponent<CanvasGroup>()->alpha = 0.0f;
    inner.Owner().GetComponent<CanvasGroup>()->ignoreParentGroups = false;
    d.Step();
    EXPECT_TRUE(canvas->Mesh().vertices.empty()) << "a fully transparent group draws nothing";
}

TEST_F(DrawTest, MasksClipTheirDescendantsWithAScissor)
{
    auto& mask = Box(Root(), "Mask", { 100, 100 }, { 300, 200 });
    mask.Owner().AddComponent<RectMask2D>();
    // Box positions count from the parent, so this mask spans (350, 250) to (450, 350) on the
    // canvas. The outer one ends at (400, 300), which leaves an overlap of 50 x 50.
    auto& inner = Box(mask.Owner(), "Inner", { 250, 150 }, { 100, 100 });
    inner.Owner().AddComponent<RectMask2D>();
    // Larger than both masks, so the expected scissor comes from the masks and not from the
    // image's own size.
    auto& deep = Box(inner.Owner(), "Deep", { 0, 0 }, { 500, 500 });
    deep.Owner().AddComponent<ui::Image>();
    auto& free = Box(Root(), "Free", { 0, 0 }, { 10, 10 });
    free.Owner().AddComponent<ui::Image>();
    d.Step();
    const auto& cmds = canvas->Mesh().commands;
    ASSERT_EQ(cmds.size(), 2u) << "the clipped image and the free one are two commands";
    EXPECT_TRUE(cmds[0].hasScissor) << "the deep image is clipped";
    EXPECT_TRUE(Near(cmds[0].scissor, { 350, 250, 50, 50 })) << "to the overlap of both masks: " << cmds[0].scissor;
    EXPECT_FALSE(cmds[1].hasScissor) << "a widget outside the masks is not clipped";
}

TEST_F(DrawTest, TextDrawsGlyphsFromTheAtlasOverItsMarks)
{
    auto& rt = Box(Root(), "Label", { 100, 100 }, { 600, 100 });
    auto& text = rt.Owner().AddComponent<Text>();
    text.text = "Hi <mark=#FF000080>there</mark>";
    text.fontSize = 40;
    text.alignment = TextAnchor::MiddleCenter;
    d.Step();
    const auto& cmds = canvas->Mesh().commands;
    ASSERT_GE(cmds.size(), 2u) << "marks, then glyphs";
    EXPECT_EQ(cmds[0].kind, UiTextureKind::None) << "the mark box comes first, untextured";
    EXPECT_EQ(cmds[1].kind, UiTextureKind::GlyphPage) << "then the glyphs, from an atlas page";
    Rect glyphs = Bounds(VerticesOf(canvas->Mesh(), cmds[1]));
    Rect mark = Bounds(VerticesOf(canvas->Mesh(), cmds[0]));
    // The rect runs from x = 100 to 700, so its middle is 400. The tolerance allows for glyph
    // shapes that do not fill their advance evenly.
    EXPECT_NEAR(glyphs.Center().x, 400.0f, 6.0f) << "centred text sits around the rect's middle";
    EXPECT_GT(mark.x, glyphs.x + 20.0f) << "the mark covers the second word only";
    EXPECT_EQ(text.LineCount(), 1) << "one line";
    EXPECT_GT(text.RenderedWidth(), 60.0f) << "the rendered width is readable";
    EXPECT_LT(text.RenderedWidth(), 600.0f) << "and narrower than the rect";
}

// Button captions in narrow boxes: auto-sizing picks a smaller size before it
// cuts a word, and still wraps between words when the box is tall enough.
struct WholeWordCase {
    // Serves as both the failure trace and the name of the box object.
    const char* label;
    const char* text;
    Vec2 box;
    int lines;
};

TEST_F(DrawTest, AutoSizingKeepsEveryWordWhole)
{
    // Both boxes are 90 wide and 200 high, so width is the tight side. The second case also shows
    // that the space between words remains a place to wrap.
    const WholeWordCase cases[] = {
        { "one long word in a tall box", "Précédent", { 90, 200 }, 1 },
        { "two words, one a line", "Précédent Suivant", { 90, 200 }, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto& rt = Box(Root(), c.label, { 0, 0 }, c.box);
        auto& text = rt.Owner().AddComponent<Text>();
        text.text = c.text;
        text.enableAutoSizing = true;
        text.fontSizeMin = 8;
        text.fontSizeMax = 40;
        d.Step();
        const TextLayout& layout = text.GetLayout();
        EXPECT_FALSE(layout.brokeWords) << "no word is cut between its letters";
        EXPECT_EQ(text.LineCount(), c.lines) << "each word stays on one line";
        EXPECT_LE(text.RenderedWidth(), c.box.x + 0.5f) << "the text fits the box's width";
        // 40 is the largest size allowed, so anything below it shows that the fitting really
        // reduced the size.
        EXPECT_LT(text.EffectiveFontSize(), 40.0f) << "the caption shrank to keep its words whole";
    }
}

TEST_F(DrawTest, TextWrapsAndReportsItsPreferredSize)
{
    auto& rt = Box(Root(), "Label", { 0, 0 }, { 150, 100 });
    auto& text = rt.Owner().AddComponent<Text>();
    text.text = "one two three four five six";
    text.fontSize = 30;
    d.Step();
    // Kept for the comparison below: it is measured while wrapping is on, yet must match the
    // rendered width once wrapping is off.
    float oneLine = text.PreferredWidth();
    EXPECT_GT(oneLine, 150.0f) << "unwrapped, the text is wider than the rect";
    EXPECT_GT(text.LineCount(), 1) << "so it wraps in the rect";
    // No step follows the changes from here on, so the queries must lay the text out again by
    // themselves.
    text.enableWordWrapping = false;
    EXPECT_EQ(text.LineCount(), 1) << "without wrapping it stays on one line";
    EXPECT_NEAR(text.RenderedWidth(), oneLine, 0.01f) << "as wide as its preferred width";
    // Wrapping is still off, so the second line can come from the tag alone.
    text.text = "a<br>b";
    EXPECT_EQ(text.LineCount(), 2) << "<br> breaks the line";
    text.enableAutoSizing = true;
    text.fontSizeMin = 8;
    text.fontSizeMax = 200;
    text.text = "fit";
    // fontSize is still 30, so a size above 40 shows that auto-sizing replaces it. The rect is 100
    // high, which stops the growth well before the maximum of 200.
    EXPECT_GT(text.EffectiveFontSize(), 40.0f) << "auto size grows a short text";
    EXPECT_LE(text.RenderedHeight(), 100.5f) << "but keeps it inside the rect";
}
