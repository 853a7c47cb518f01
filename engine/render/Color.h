#pragma once

#include "engine/core/Math.h"

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// A straight-alpha RGBA colour, each channel 0..1 as authored (sRGB). The
// renderer converts to linear light itself; callers never do. Converts to and
// from Vec4 so that UI code holding colours as Vec4 passes them as they are.
struct Color {
    float r { 0.0f };
    float g { 0.0f };
    float b { 0.0f };
    float a { 1.0f };

    constexpr Color() = default;
    constexpr Color(float red, float green, float blue, float alpha = 1.0f)
        : r(red)
        , g(green)
        , b(blue)
        , a(alpha)
    {
    }
    constexpr Color(const Vec4& v)
        : r(v.x)
        , g(v.y)
        , b(v.z)
        , a(v.w)
    {
    }
    constexpr operator Vec4() const { return { r, g, b, a }; }

    // sRGB transfer of r, g and b (alpha unchanged).
    Color Linear() const;
    Color Gamma() const;
    static Color Lerp(Color from, Color to, float t);

    // "#RRGGBB", "#RRGGBBAA", "#RGB", "#RGBA" (the '#' optional for the hex
    // forms) and the names red, cyan, blue, darkblue, lightblue, purple,
    // yellow, lime, fuchsia, white, silver, grey, gray, black, orange, brown,
    // maroon, green, olive, navy, teal, aqua, magenta. Nothing for anything else.
    static std::optional<Color> ParseHtmlColor(std::string_view text);
    // "RRGGBB" and "RRGGBBAA", upper-case hex, no '#'.
    static std::string ToHtmlStringRGB(Color c);
    static std::string ToHtmlStringRGBA(Color c);

    friend constexpr bool operator==(const Color&, const Color&) = default;

    static constexpr Color White() { return { 1, 1, 1, 1 }; }
    static constexpr Color Black() { return { 0, 0, 0, 1 }; }
    static constexpr Color Clear() { return { 0, 0, 0, 0 }; }
    static constexpr Color Grey() { return { 0.5f, 0.5f, 0.5f, 1 }; }
};

}
