/*
 * Turns a string into glyph quads. Each measurement and the drawing go through Cached, which calls
 * Build only when no layout for that size and wrap width is held. Auto-sizing searches sizes by
 * measuring them the same way. Populate lays the text out again at the canvas's pixel scale, then
 * divides by that scale to put the quads back into canvas units.
 */
#include "engine/ui/Text.h"

#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTextSystem.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

namespace {
Rgba8 ToRgba8(Color c)
{
    // Clamping first keeps out-of-range colours from wrapping round in the byte; 0.5 becomes 127.5
    // and rounds to 128.
    auto ch = [](float v) { return static_cast<std::uint8_t>(std::lround(Math::Clamp01(v) * 255.0f)); };
    return { ch(c.x), ch(c.y), ch(c.z), ch(c.w) };
}
Color FromRgba8(Rgba8 c) { return { c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f }; }
}

TextLayout Text::Build(float size, float wrapWidth)
{
    auto& sys = UiTextSystem::Of(GetWorld());
    if (!sys.HasFonts()) {
        return {};
    }
    TextLayoutSettings s;
    s.fontAsset = fontAsset;
    s.fontSize = size;
    s.color = ToRgba8(color);
    s.wrapWidth = wrapWidth;
    // Only the horizontal fraction matters to the shaper; the vertical one is applied in Populate.
    float h = AnchorFractions(alignment).x;
    s.alignment = h < 0.25f ? TextAlignment::Left : (h > 0.75f ? TextAlignment::Right : TextAlignment::Center);
    s.lineSpacing = lineSpacing;
    s.characterSpacing = characterSpacing;
    s.direction = isRightToLeftText ? TextDirection::RightToLeft : TextDirection::Auto;
    return sys.Shaper().Layout(text, s);
}

const TextLayout& Text::Cached(float size, float wrapWidth)
{
    Key k { text, fontAsset, characterSpacing, lineSpacing, static_cast<int>(alignment), isRightToLeftText, color };
    // A change to anything in the key makes all held layouts stale, so they go together. The font
    // size is not part of it, because it is looked up per entry.
    if (!(k == key_)) {
        key_ = std::move(k);
        cache_.clear();
    }
    for (auto& e : cache_) {
        if (e->size == size && e->wrapWidth == wrapWidth) {
            return e->layout;
        }
    }
    // The entry inserted first makes room for the new one. A reference to its layout ends here, so
    // callers should not hold one across many further calls.
    if (cache_.size() >= 24) {
        cache_.erase(cache_.begin());
    }
    cache_.push_back(std::make_unique<CacheEntry>(CacheEntry { size, wrapWidth, Build(size, wrapWidth) }));
    return cache_.back()->layout;
}

float Text::EffectiveFontSize()
{
    if (!enableAutoSizing) {
        return fontSize;
    }
    auto* rt = GetRectTransform();
    if (!rt) {
        return fontSize;
    }
    Vec2 box = rt->GetRect().Size();
    float wrap = enableWordWrapping ? box.x : 0.0f;
    // Whole pixel sizes, largest that fits; sizes fit monotonically.
    int lo = static_cast<int>(std::ceil(fontSizeMin)), hi = static_cast<int>(std::floor(fontSizeMax));
    // If no size fits, the smallest one stands.
    int best = lo;
    while (lo <= hi) {
        // For 10 to 72 the first try is 41; if it fits, the next is 57, otherwise 25. Six tries at
        // most settle this range.
        int mid = (lo + hi) / 2;
        const TextLayout& l = Cached(static_cast<float>(mid), wrap);
        // A size that cuts a word in two does not fit: a smaller one keeps it whole.
        bool fits = l.height <= box.y + 0.5f && l.width <= box.x + 0.5f && !l.brokeWords;
        if (fits) {
            best = mid;
            lo = mid + 1;
        } else {
            hi = mid - 1;
        }
    }
    return static_cast<float>(best);
}

const TextLayout& Text::GetLayout()
{
    auto* rt = GetRectTransform();
    float wrap = (enableWordWrapping && rt) ? rt->GetRect().width : 0.0f;
    return Cached(EffectiveFontSize(), wrap);
}

// A wrap width of 0 keeps the text from wrapping, which gives its natural width.
float Text::PreferredWidth() { return Cached(EffectiveFontSize(), 0.0f).width; }

float Text::PreferredHeight(float width) { return Cached(EffectiveFontSize(), enableWordWrapping ? width : 0.0f).height; }

float Text::PreferredSize(int axis)
{
    if (axis == 0) {
        return PreferredWidth();
    }
    auto* rt = GetRectTransform();
    return PreferredHeight(rt ? rt->GetRect().width : 0.0f);
}

void Text::Populate(UiMesh& mesh, const DrawContext& ctx)
{
    if (text.empty()) {
        return;
    }
    // Glyphs are rasterised at the canvas's pixel scale, so scaled canvases stay crisp.
    float k = 1.0f;
    if (auto* canvas = Owner().GetComponentInParent<Canvas>(); canvas && canvas->RootCanvas().renderMode != RenderMode::WorldSpace) {
        k = canvas->RootCanvas().ScaleFactor();
    }
    // Written as a negation so that NaN is caught along with zero and negative scales, before the
    // division below.
    if (!(k > 0.0f)) {
        k = 1.0f;
    }
    // Hinting makes a scaled layout a little wider than the scaled measure,
    // so the drawn lines get a small allowance to break where measured ones do.
    const TextLayout& measured = GetLayout();
    // Text measured as one line gets no wrap width, so rounding cannot break it. For several
    // lines, a width of 100 at scale 2 gives 204.
    float wrap = enableWordWrapping && measured.LineCount() > 1 ? ctx.rect.width * k * 1.02f : 0.0f;
    const TextLayout& layout = k == 1.0f ? measured : Cached(EffectiveFontSize() * k, wrap);
    float inv = 1.0f / k;
    auto& atlas = UiTextSystem::Of(GetWorld()).Atlas();
    Vec2 frac = AnchorFractions(alignment);
    const Rect& r = ctx.rect;
    // Layout coordinates start at the box's top-left, y up.
    float boxW = (layout.boxWidth > 0.0f ? layout.boxWidth : layout.width) * inv;
    // A fraction of 0 puts the text at the left or top, 1 at the right or bottom. With 200 of
    // width, a box of 120 and fraction 0.5, the text starts 40 in.
    Vec2 origin { r.x + (r.width - boxW) * frac.x, r.YMax() - (r.height - layout.height * inv) * frac.y };
    Color mul = tint;
    mul.w *= ctx.alpha;

    // Marks are added before the glyphs so that they lie behind them.
    if (!layout.marks.empty()) {
        mesh.Use(UiTextureKind::None, nullptr, -1, ctx.scissor);
        for (const auto& m : layout.marks) {
            Rect q { origin.x + m.x * inv, origin.y + m.y * inv, m.width * inv, m.height * inv };
            ctx.Quad(mesh, q, {}, FromRgba8(m.color) * mul);
        }
    }
    for (const auto& g : layout.glyphs) {
        const AtlasGlyph* ag = atlas.Get(g.faceId, g.glyphIndex, g.sizePx);
        // Glyphs without a page or without pixels draw nothing.
        if (!ag || ag->page < 0 || ag->width <= 0 || ag->height <= 0) {
            continue;
        }
        // Neighbouring glyphs on one page share a draw command; a new page starts another.
        mesh.Use(UiTextureKind::GlyphPage, nullptr, ag->page, ctx.scissor);
        // Pen positions snap to whole screen pixels.
        float left = (std::round(origin.x * k + g.x) + static_cast<float>(ag->bearingX)) * inv;
        // At scale 2 an origin of 10.3 is pixel 20.6, which snaps to 21; a bearing of 12 makes 33,
        // or 16.5 in canvas units.
        float top = (std::round(origin.y * k + g.y) + static_cast<float>(ag->bearingY)) * inv;
        Rect q { left, top - static_cast<float>(ag->height) * inv, static_cast<float>(ag->width) * inv, static_cast<float>(ag->height) * inv };
        // Atlas rows run downwards from v0: the quad's top takes v0.
        Rect uv { ag->u0, ag->v1, ag->u1 - ag->u0, ag->v0 - ag->v1 };
        ctx.Quad(mesh, q, uv, FromRgba8(g.color) * mul);
    }
}

}
