/*
 * Builds the triangles of a picture widget and answers hit and size queries for it. Populate picks
 * the texture, fits the rect and then hands over to the sliced, filled or plain path, each of
 * which maps sprite texels to texture coordinates through UvOf. DrawRect is shared with HitLocal,
 * so the area that takes hits follows the fitted picture.
 */
#include "engine/ui/Image.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace engine::ui {

namespace {
// Has to run before geometry is added, so that the mesh knows which texture and scissor the
// triangles belong to. Without a texture the widget draws as plain colour.
void UseTexture(UiMesh& mesh, const std::optional<Sprite>& sprite, const DrawContext& ctx)
{
    if (sprite && sprite->texture) {
        mesh.Use(UiTextureKind::Rgba, sprite->texture, -1, ctx.scissor);
    } else {
        mesh.Use(UiTextureKind::None, nullptr, -1, ctx.scissor);
    }
}
}

// Divides a texel rect by the texture size. Without a sprite or a usable size it returns the full
// 0 to 1 range, which also avoids dividing by zero.
Rect Image::UvOf(const Rect& t) const
{
    if (!sprite || sprite->textureSize.x <= 0.0f || sprite->textureSize.y <= 0.0f) {
        return { 0.0f, 0.0f, 1.0f, 1.0f };
    }
    Vec2 ts = sprite->textureSize;
    return { t.x / ts.x, t.y / ts.y, t.width / ts.x, t.height / ts.y };
}

Rect Image::DrawRect(const Rect& r) const
{
    if (!preserveAspect || !sprite || sprite->rect.width <= 0.0f || sprite->rect.height <= 0.0f || r.width <= 0.0f || r.height <= 0.0f) {
        return r;
    }
    // Fit the sprite's aspect inside the rect, centred.
    float spriteRatio = sprite->rect.width / sprite->rect.height;
    float rectRatio = r.width / r.height;
    Rect out = r;
    // A 200x100 sprite in a 100x100 rect has ratio 2 against 1, so the height drops to 50 and y
    // moves up by 25. A sprite narrower than the rect loses width instead.
    if (spriteRatio > rectRatio) {
        out.height = r.width / spriteRatio;
        out.y = r.y + (r.height - out.height) * 0.5f;
    } else {
        out.width = r.height * spriteRatio;
        out.x = r.x + (r.width - out.width) * 0.5f;
    }
    return out;
}

void Image::Populate(UiMesh& mesh, const DrawContext& ctx)
{
    Color c = FinalColor(ctx.alpha);
    if (c.w <= 0.0f) {
        return;
    }
    UseTexture(mesh, sprite, ctx);
    Rect r = DrawRect(ctx.rect);
    // A sliced image without a border falls through to the plain quad.
    if (type == ImageType::Sliced && sprite && sprite->HasBorder()) {
        PopulateSliced(mesh, ctx, r, c);
    } else if (type == ImageType::Filled) {
        PopulateFilled(mesh, ctx, r, c);
    } else {
        ctx.Quad(mesh, r, UvOf(sprite ? sprite->rect : Rect {}), c);
    }
}

void Image::PopulateSliced(UiMesh& mesh, const DrawContext& ctx, const Rect& r, Color c)
{
    const Sprite& s = *sprite;
    Edges b = s.border;
    // Borders shrink together when the rect is smaller than both of them.
    float sx = (b.left + b.right) > r.width && (b.left + b.right) > 0 ? r.width / (b.left + b.right) : 1.0f;
    float sy = (b.bottom + b.top) > r.height && (b.bottom + b.top) > 0 ? r.height / (b.bottom + b.top) : 1.0f;
    // Four cut lines per axis bound the nine cells. With left and right borders of 30 in a rect 40
    // wide, the scale is 2/3, each border takes 20 and the middle column has no width.
    float xs[4] = { r.XMin(), r.XMin() + b.left * sx, r.XMax() - b.right * sx, r.XMax() };
    float ys[4] = { r.YMin(), r.YMin() + b.bottom * sy, r.YMax() - b.top * sy, r.YMax() };
    Rect t = s.rect;
    // The texel cuts keep the full border sizes: a shrunken border squeezes its picture and
    // doesn't crop it.
    float us[4] = { t.XMin(), t.XMin() + b.left, t.XMax() - b.right, t.XMax() };
    float vs[4] = { t.YMin(), t.YMin() + b.bottom, t.YMax() - b.top, t.YMax() };
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            if (i == 1 && j == 1 && !fillCenter) {
                continue;
            }
            Rect q = Rect::MinMax({ xs[i], ys[j] }, { xs[i + 1], ys[j + 1] });
            Rect uv = UvOf(Rect::MinMax({ us[i], vs[j] }, { us[i + 1], vs[j + 1] }));
            ctx.Quad(mesh, q, uv, c);
        }
    }
}

void Image::PopulateFilled(UiMesh& mesh, const DrawContext& ctx, const Rect& r, Color c)
{
    float f = Math::Clamp01(fillAmount);
    if (f <= 0.0f) {
        return;
    }
    Rect uvAll = UvOf(sprite ? sprite->rect : Rect {});
    // Maps a point of the rect to its texture coordinate, so a partial fill reveals part of the
    // picture and doesn't squash the whole. An empty rect side maps to 0 to avoid a division by
    // zero.
    auto uvAt = [&](Vec2 p) {
        Vec2 t { r.width > 0 ? (p.x - r.x) / r.width : 0.0f, r.height > 0 ? (p.y - r.y) / r.height : 0.0f };
        return Vec2 { uvAll.x + t.x * uvAll.width, uvAll.y + t.y * uvAll.height };
    };
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
        Rect q = r;
        // Only Right and Top move the quad to the far edge; any other origin fills from the left
        // or the bottom.
        if (fillMethod == FillMethod::Horizontal) {
            q.width = r.width * f;
            if (fillOrigin == FillOrigin::Right) {
                q.x = r.XMax() - q.width;
            }
        } else {
            q.height = r.height * f;
            if (fillOrigin == FillOrigin::Top) {
                q.y = r.YMax() - q.height;
            }
        }
        Vec2 a = uvAt(q.Min()), b = uvAt(q.Max());
        ctx.Quad(mesh, q, Rect::MinMax(a, b), c);
        return;
    }
    // Radial: a fan from the centre to the rect's outline, sampled at the
    // sweep's ends and at every corner the sweep passes.
    Vec2 centre = r.Center();
    Vec2 half = r.Size() * 0.5f;
    auto boundary = [&](float degrees) {
        float rad = degrees * Math::Deg2Rad;
        Vec2 d { std::sin(rad), std::cos(rad) }; // 0 degrees points up, clockwise positive
        // Distance along the ray to the vertical sides, and below it to the horizontal ones; the
        // nearer is where the ray leaves the rect. A direction parallel to a side never meets it,
        // hence infinity.
        float tx = std::abs(d.x) > Math::Epsilon ? half.x / std::abs(d.x) : INFINITY;
        float ty = std::abs(d.y) > Math::Epsilon ? half.y / std::abs(d.y) : INFINITY;
        return centre + d * std::min(tx, ty);
    };
    static constexpr float originAngles[4] = { 180.0f, 90.0f, 0.0f, 270.0f }; // bottom, right, top, left
    // The mask keeps the index within the four entries.
    float start = originAngles[static_cast<int>(fillOrigin) & 3];
    float sweep = 360.0f * f * (fillClockwise ? 1.0f : -1.0f);
    std::vector<float> angles { start };
    // Angle from straight up to the top right corner, 45 for a square; the other three corners
    // follow by symmetry.
    float cornerAngle = std::atan2(half.x, half.y) * Math::Rad2Deg;
    float corners[4] = { cornerAngle, 180.0f - cornerAngle, 180.0f + cornerAngle, 360.0f - cornerAngle };
    std::vector<float> inner;
    for (int turn = 0; turn < 2; ++turn) {
        for (float k : corners) {
            float a = k + 360.0f * static_cast<float>(turn);
            float rel = fillClockwise ? a - start : start - a;
            // Measures the corner from the start in the sweep's direction, within 0 to 360. Adding
            // 720 keeps the argument of fmod from going negative. From start 270 clockwise, the
            // corner at 315 gives 45.
            rel = std::fmod(rel + 720.0f, 360.0f);
            // Corners exactly on either end are left out, since the ends are added on their own.
            if (rel > 0.0f && rel < std::abs(sweep)) {
                inner.push_back(rel);
            }
        }
    }
    // The fan needs its points in sweep order. Both turns reduce to the same corners, so repeats
    // are dropped.
    std::sort(inner.begin(), inner.end());
    inner.erase(std::unique(inner.begin(), inner.end()), inner.end());
    for (float rel : inner) {
        angles.push_back(start + (fillClockwise ? rel : -rel));
    }
    angles.push_back(start + sweep);
    UiVertex centreV { ctx.ToWorld(centre), uvAt(centre), c };
    // One triangle per pair of neighbouring angles. A quarter fill of a square from the left has
    // angles 270, 315 and 360, so two triangles; without the 315 point a single one would cut off
    // the corner.
    for (size_t i = 0; i + 1 < angles.size(); ++i) {
        Vec2 p0 = boundary(angles[i]), p1 = boundary(angles[i + 1]);
        mesh.AddTriangle(centreV, { ctx.ToWorld(p0), uvAt(p0), c }, { ctx.ToWorld(p1), uvAt(p1), c });
    }
}

// Tests the fitted rect, so the empty bands left by preserveAspect don't count as hits. The fill
// amount plays no part: the unfilled area still does.
bool Image::HitLocal(Vec2 local) const
{
    auto* rt = GetRectTransform();
    return rt && DrawRect(rt->GetRect()).Contains(local);
}

std::string Image::Describe() const
{
    if (type != ImageType::Filled) {
        return {};
    }
    std::ostringstream s;
    s << "fill=" << fillAmount;
    return s.str();
}

// Without a sprite this is 0, a real answer to the layout pass, unlike a negative value, which
// would leave the size to other components.
float Image::PreferredSize(int axis)
{
    if (!sprite) {
        return 0.0f;
    }
    return axis == 0 ? sprite->rect.width : sprite->rect.height;
}

}
