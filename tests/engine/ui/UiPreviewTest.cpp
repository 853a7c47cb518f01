// A fixture canvas with one of each widget and labels in five scripts,
// drawn headless through the real renderer and written to PNG, so a person
// can look at shaping, ordering and crispness. Set VORDI_UI_PREVIEW to a
// file path to keep a copy.

#include "UiFixture.h"

#include "engine/image/ImageCodec.h"
#include "engine/platform/GlContext.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/UiTextSystem.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <cstdlib>

using namespace uitest;

namespace {

constexpr Color Ink { 0.1f, 0.12f, 0.16f, 1.0f };
// The pixel checks on the button depend on this colour: 0.05 * 255 is about 13 for red and 0.75 *
// 255 about 191 for blue. Changing it means changing those expected values too.
constexpr Color Accent { 0.05f, 0.36f, 0.75f, 1.0f };

// Adds a text child that fills its parent apart from the insets. It takes no raycasts, so a tap on
// the words reaches the widget underneath.
Text& Label(SceneObject& parent, const std::string& name, const std::string& text, float size, TextAnchor align, Color color = Ink)
{
    auto& rt = RectTransform::Create(parent, name);
    rt.StretchToParent({ 16, 0, 16, 0 });
    auto& t = rt.Owner().AddComponent<Text>();
    t.text = text;
    t.fontSize = size;
    t.alignment = align;
    t.color = color;
    t.raycastTarget = false;
    return t;
}

// Returns the image so that a caller can switch off raycastTarget on parts that should not catch
// taps themselves, such as the check mark or the slider's fill.
ui::Image& Panel(RectTransform& rt, Color c)
{
    auto& img = rt.Owner().AddComponent<ui::Image>();
    img.color = c;
    return img;
}

// Lays the widgets out for a canvas of 900 x 1200 units, with boxes measured from the bottom-left.
// The background is created first because later siblings are drawn over earlier ones. The test
// samples pixels at fixed points, so moving the button, the drop-down or the list here also means
// moving those points.
void BuildFixture(SceneObject& root)
{
    auto& bg = RectTransform::Create(root, "Background");
    bg.StretchToParent();
    Panel(bg, { 0.96f, 0.96f, 0.97f, 1.0f });

    // The anchors span the whole top edge, so a width delta of 0 means full width; the strip is 70
    // units tall and starts 20 below the top.
    auto& title = UiFixture::Widget(root, "Title", { 0, 1 }, { 1, 1 }, { 0, -20 }, { 0, 70 }, { 0.5f, 1 });
    Label(title.Owner(), "Text", "UI toolkit <b>fixture</b> <size=70%>— <color=#0A5CC0>rich</color> <mark=#FFE06080>text</mark></size>", 44,
        TextAnchor::MiddleLeft);

    // Button.
    auto& button = UiFixture::Box(root, "Download", { 40, 1000 }, { 380, 90 });
    Panel(button, Accent);
    button.Owner().AddComponent<Button>();
    Label(button.Owner(), "Label", "Download", 36, TextAnchor::MiddleCenter, { 1, 1, 1, 1 });

    // Toggle with its label.
    auto& toggle = UiFixture::Box(root, "Toggle", { 460, 1015 }, { 60, 60 });
    Panel(toggle, { 0.8f, 0.82f, 0.86f, 1.0f });
    auto& check = RectTransform::Create(toggle.Owner(), "Check");
    // 12 units off each side of the 60-unit box leave a 36 x 36 mark.
    check.StretchToParent({ 12, 12, 12, 12 });
    Panel(check, Accent).raycastTarget = false;
    auto& t = toggle.Owner().AddComponent<Toggle>();
    t.graphic = check.Owner().GetComponent<ui::Image>();
    t.SetIsOnWithoutNotify(true);
    auto& toggleLabel = UiFixture::Box(root, "ToggleLabel", { 530, 1015 }, { 330, 60 });
    Label(toggleLabel.Owner(), "Text", "Night mode", 32, TextAnchor::MiddleLeft);

    // Slider at 60%.
    auto& slider = UiFixture::Box(root, "Slider", { 40, 910 }, { 820, 40 });
    Panel(slider, { 0.82f, 0.84f, 0.88f, 1.0f });
    auto& fillArea = RectTransform::Create(slider.Owner(), "Fill Area");
    fillArea.StretchToParent();
    auto& fill = RectTransform::Create(fillArea.Owner(), "Fill");
    // With a zero size delta the fill is exactly as large as the span between its anchors, with no
    // margin added.
    fill.SetSizeDelta({ 0, 0 });
    Panel(fill, Accent).raycastTarget = false;
    auto& handleArea = RectTransform::Create(slider.Owner(), "Handle Area");
    // Negative insets make the area reach beyond the slider's own edges, so the handle can stand
    // out from the bar.
    handleArea.StretchToParent({ 0, -10, 0, -10 });
    auto& handle = RectTransform::Create(handleArea.Owner(), "Handle");
    handle.SetSizeDelta({ 30, 0 });
    Panel(handle, Ink);
    auto& s = slider.Owner().AddComponent<Slider>();
    s.fillRect = &fill;
    s.handleRect = &handle;
    // The value is set after both rects are assigned, so there are parts to place for it; 60% of
    // the 820-unit bar is 492 units.
    s.SetValueWithoutNotify(0.6f);

    // Drop-down, closed.
    auto& dd = UiFixture::Box(root, "Language", { 40, 800 }, { 820, 70 });
    Panel(dd, { 1, 1, 1, 1 });
    auto& caption = Label(dd.Owner(), "Label", "", 32, TextAnchor::MiddleLeft);
    auto& arrow = Label(dd.Owner(), "Arrow", "▼", 28, TextAnchor::MiddleRight, Accent);
    (void)arrow;
    auto& dropdown = dd.Owner().AddComponent<Dropdown>();
    dropdown.captionText = &caption;
    // The order matters to the test, which reads "Item 4" of the opened list and expects the fifth
    // entry, as items count from 0.
    dropdown.options = { { "Language: English", {} }, { "Ελληνικά", {} }, { "Русский", {} }, { "עברית", {} }, { "العربية", {} } };
    // The caption was created with an empty text, so captionText and options both have to be set
    // before this call for the closed drop-down to show its choice.
    dropdown.RefreshShownValue();

    // A scrolled list of greetings in five scripts.
    auto& view = UiFixture::Box(root, "List", { 40, 80 }, { 820, 680 });
    Panel(view, { 1, 1, 1, 1 });
    view.Owner().AddComponent<RectMask2D>();
    // The content is 900 tall in a view of 680, which leaves 220 units to scroll. It hangs from
    // the view's top edge and takes the view's width.
    auto& content = UiFixture::Widget(view.Owner(), "Content", { 0, 1 }, { 1, 1 }, { 0, 0 }, { 0, 900 }, { 0.5f, 1 });
    auto& column = content.Owner().AddComponent<VerticalLayoutGroup>();
    column.spacing = 8;
    column.padding = { 0, 0, 0, 8 };
    column.childControlWidth = true;
    // The six rows of 100 units and five gaps of 8 need only 640 of the 900 units. Forced
    // expansion would share the spare height out among the rows.
    column.childForceExpandHeight = false;
    auto& sr = view.Owner().AddComponent<ScrollRect>();
    sr.content = &content;
    sr.horizontal = false;
    struct Row {
        const char* name;
        const char* text;
        TextAnchor align;
        bool rtl;
    };
    const Row rows[] = {
        { "English", "The quick brown fox jumps over the lazy dog.", TextAnchor::MiddleLeft, false },
        { "Greek", "Καλημέρα κόσμε — Ξεσκεπάζω την ψυχοφθόρα βδελυγμία.", TextAnchor::MiddleLeft, false },
        { "Russian", "Съешь же ещё этих мягких французских булок, да выпей чаю.", TextAnchor::MiddleLeft, false },
        { "Hebrew", "שלום עולם! דג סקרן שט בים מאוכזב 2026.", TextAnchor::MiddleRight, true },
        { "Arabic", "مرحبا بالعالم — نص حكيم له سر قاطع وذو شأن عظيم 123.", TextAnchor::MiddleRight, true },
        { "Mixed", "<size=120%>Big</size> <color=#C03030>red</color> <mark=#60D06080>marked</mark><br>second line after br", TextAnchor::MiddleLeft, false },
    };
    int i = 0;
    for (const auto& r : rows) {
        // The position given here is only a placeholder, as the layout group on the content places
        // the rows.
        auto& row = UiFixture::Box(content.Owner(), r.name, { 0, 0 }, { 820, 100 });
        Panel(row, i % 2 ? Color { 0.93f, 0.95f, 0.99f, 1 } : Color { 1, 1, 1, 1 });
        auto& text = Label(row.Owner(), "Text", r.text, 30, r.align);
        // Reading direction and alignment are separate settings, so a right-to-left row in the
        // table has to give both.
        text.isRightToLeftText = r.rtl;
        ++i;
    }
    // Scrolled a little, so the mask's clipping shows at the top edge.
    content.SetAnchoredPosition({ 0, 20 });
}

}

// Builds the fixture canvas on a driver of its own, since the screen here is 900 x 1200 and not
// the size UiFixture sets. It captures the screen twice, before and after opening the drop-down,
// and checks a few pixels whose colours follow from BuildFixture.
TEST(UiPreview, FixtureCanvasRendersHeadless)
{
    TestDriver d;
    RendererOptions options;
    options.headless = true;
    options.width = 900;
    options.height = 1200;
    options.msaaSamples = 1;
    Renderer* renderer = InstallPlatformRenderer(d.world, options);
    // The skip macro returns from the test body, so the code below can rely on a renderer being
    // there.
    if (!renderer) {
        GTEST_SKIP() << "no headless GL context on this machine";
    }
    auto& canvas = d.world.CreateObject("Canvas").AddComponent<Canvas>();
    d.world.CreateObject("EventSystem").AddComponent<EventSystem>();
    BuildFixture(canvas.Owner());
    d.Step(2);

    auto shot = renderer->CaptureScreen();
    ASSERT_TRUE(shot.has_value()) << "the frame can be read back";
    ASSERT_EQ(shot->width, 900) << "the capture has the screen's size";
    auto out = d.DataFolder() / "ui-preview.png";
    EXPECT_TRUE(ImageCodec::WritePng(*shot, out)) << "the preview is written";
    if (const char* keep = std::getenv("VORDI_UI_PREVIEW")) {
        ImageCodec::WritePng(*shot, keep);
    }

    // The button's middle shows its colour; the screen row 0 is the top.
    auto at = [&](int x, int yFromBottom) { return shot->PixelAt(x, shot->height - 1 - yFromBottom); };
    // The button covers x 40 to 420 and y 1000 to 1090, so this point is near its lower left
    // corner, away from the centred label. Counted from the top, the row is 1200 - 1 - 1010 = 189.
    const uint8_t* p = at(60, 1010);
    EXPECT_NEAR(p[0], 13, 3) << "the button's blue (red channel)";
    EXPECT_NEAR(p[2], 191, 3) << "the button's blue (blue channel)";
    // Somewhere in the label "Download" there is white ink over the blue.
    int white = 0;
    // The scan runs along the button's middle height, 1000 + 45, on both sides of its centre at x
    // = 230. The plain button colour cannot count as white, because its blue is about 191 and its
    // red and green are lower still.
    for (int x = 140; x < 320; ++x) {
        const uint8_t* q = at(x, 1045);
        white += (q[0] > 200 && q[1] > 200 && q[2] > 200) ? 1 : 0;
    }
    EXPECT_GT(white, 3) << "the button label's glyphs are drawn";
    // Nothing of the list is drawn above its mask.
    const uint8_t* above = at(450, 770);
    EXPECT_GT(above[0], 230) << "above the list, only the background shows";

    // The drop-down opened by a real tap draws its list over the widgets below.
    ASSERT_TRUE(UiQuery::Tap(d.world, "Canvas/Language", [&] { d.Step(); })) << "the drop-down can be tapped";
    // Gives the opened list another frame to be laid out and drawn before the second capture.
    d.Step();
    auto open = renderer->CaptureScreen();
    ASSERT_TRUE(open.has_value());
    EXPECT_TRUE(ImageCodec::WritePng(*open, d.DataFolder() / "ui-preview-dropdown.png"));
    if (const char* keep = std::getenv("VORDI_UI_PREVIEW")) {
        std::string path = keep;
        auto dot = path.rfind('.');
        // The suffix goes in front of the extension, so "shot.png" becomes "shot-dropdown.png"; a
        // path without a dot just gets the suffix and extension appended.
        ImageCodec::WritePng(*open, (dot == std::string::npos ? path : path.substr(0, dot)) + "-dropdown.png");
    }
    // The opened list is a child of the canvas root and not of the "Language" widget, hence this
    // path.
    EXPECT_EQ(UiQuery::ReadText(d.world, "Canvas/Dropdown List/Item 4"), "العربية") << "the list shows every option";
}

TEST(UiPreview, ScaledCanvasDrawsTextAtScreenResolution)
{
    TestDriver d;
    RendererOptions options;
    options.headless = true;
    options.width = 900;
    options.height = 300;
    options.msaaSamples = 1;
    Renderer* renderer = InstallPlatformRenderer(d.world, options);
    if (!renderer) {
        GTEST_SKIP() << "no headless GL context on this machine";
    }
    auto& canvas = d.world.CreateObject("Canvas").AddComponent<Canvas>();
    auto& scaler = canvas.Owner().AddComponent<CanvasScaler>();
    // 900 / 450 and 300 / 150 are both 2, so the factor is the same whether the width or the
    // height decides it.
    scaler.referenceResolution = { 450, 150 };
    auto& bg = RectTransform::Create(canvas.Owner(), "Background");
    bg.StretchToParent();
    Panel(bg, { 1, 1, 1, 1 });
    auto& line = RectTransform::Create(canvas.Owner(), "Line");
    // The inset of 10 on each side leaves 450 - 20 = 430 units of width, the bound used for the
    // text at the end.
    line.StretchToParent({ 10, 10, 10, 10 });
    auto& text = Label(line.Owner(), "Text", "Scaled ×2: Ελληνικά, Русский, עברית, العربية", 20, TextAnchor::MiddleCenter);
    d.Step(2);
    ASSERT_FLOAT_EQ(canvas.ScaleFactor(), 2.0f) << "the canvas is drawn at twice its units";
    auto shot = renderer->CaptureScreen();
    ASSERT_TRUE(shot.has_value());
    EXPECT_TRUE(ImageCodec::WritePng(*shot, d.DataFolder() / "ui-preview-scaled.png"));
    if (const char* keep = std::getenv("VORDI_UI_PREVIEW")) {
        std::string path = keep;
        auto dot = path.rfind('.');
        ImageCodec::WritePng(*shot, (dot == std::string::npos ? path : path.substr(0, dot)) + "-scaled.png");
    }
    // Glyph quads are as many screen pixels as the atlas bitmaps: no magnification blur.
    const UiMesh& mesh = canvas.Mesh();
    bool sawGlyph = false;
    // Looks for the first glyph batch that draws something and measures one quad of it. The flag
    // makes the test fail if no such batch exists, as the loop would then have compared nothing.
    for (const auto& c : mesh.commands) {
        if (c.kind != UiTextureKind::GlyphPage || c.indexCount == 0) {
            continue;
        }
        // Vertices 0 and 2 are taken as opposite corners, which relies on a quad's four vertices
        // lying next to each other, with the batch's first index pointing at the first of them.
        const UiVertex* v = &mesh.vertices[mesh.indices[c.firstIndex]];
        float screenWidth = (v[2].position.x - v[0].position.x);
        // The uv span is a fraction of the atlas page, so multiplying by the page size gives
        // texels. A glyph 24 texels wide must cover 24 pixels; one rasterised at the unscaled font
        // size and enlarged would cover twice its texels.
        float texels = (v[2].uv.x - v[0].uv.x) * static_cast<float>(UiTextSystem::Of(d.world).Atlas().PageSize());
        EXPECT_NEAR(screenWidth, texels, 0.01f) << "one atlas texel per screen pixel";
        sawGlyph = true;
        break;
    }
    EXPECT_TRUE(sawGlyph) << "the label drew glyphs";
    EXPECT_GT(text.RenderedWidth(), 100.0f) << "measurements stay in canvas units";
    EXPECT_LT(text.RenderedWidth(), 430.0f) << "the line fits the 430-unit rect";
}
