#pragma once

#include "engine/core/Math.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

// Drawn by the renderer; the UI only holds and forwards it.
class Texture;

namespace ui {

// An axis-aligned rectangle: (x, y) is the bottom-left corner, y up.
struct Rect {
    float x { 0.0f };
    float y { 0.0f };
    float width { 0.0f };
    float height { 0.0f };

    float XMin() const { return x; }
    float YMin() const { return y; }
    float XMax() const { return x + width; }
    float YMax() const { return y + height; }
    Vec2 Min() const { return { x, y }; }
    Vec2 Max() const { return { x + width, y + height }; }
    Vec2 Size() const { return { width, height }; }
    Vec2 Center() const { return { x + width * 0.5f, y + height * 0.5f }; }
    // Edges count as inside, so a tap on a shared border hits the top-most widget.
    bool Contains(Vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    Rect Intersect(const Rect& o) const
    {
        float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
        float x1 = std::min(XMax(), o.XMax()), y1 = std::min(YMax(), o.YMax());
        return { x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0) };
    }
    static Rect MinMax(Vec2 mn, Vec2 mx) { return { mn.x, mn.y, mx.x - mn.x, mx.y - mn.y }; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Straight-alpha colour, each channel 0..1.
using Color = Vec4;
inline constexpr Color White { 1.0f, 1.0f, 1.0f, 1.0f };
inline constexpr Color Clear { 0.0f, 0.0f, 0.0f, 0.0f };

// Four edges, left, bottom, right, top (a 9-slice border or a padding).
struct Edges {
    float left { 0.0f };
    float bottom { 0.0f };
    float right { 0.0f };
    float top { 0.0f };
};

// A picture cut from a texture: `rect` in texels (bottom-left origin) and a
// 9-slice `border` in texels. The texture's size is kept here so that the
// UI computes texture coordinates without asking the renderer.
struct Sprite {
    std::shared_ptr<Texture> texture;
    Vec2 textureSize { 0.0f };
    Rect rect;
    Edges border;
    float pixelsPerUnit { 100.0f };

    bool HasBorder() const { return border.left > 0 || border.right > 0 || border.top > 0 || border.bottom > 0; }
};

// Where a widget sits inside a layout cell or a text inside its rect.
enum class TextAnchor { UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight };

// Horizontal fraction (0 left .. 1 right) and vertical fraction counted
// from the top (0 top .. 1 bottom), as layouts place children top-down.
inline Vec2 AnchorFractions(TextAnchor a)
{
    int i = static_cast<int>(a);
    return { static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f };
}

}

}
