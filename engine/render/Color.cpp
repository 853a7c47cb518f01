/*
 * Converts colours between sRGB and linear light, blends them, and reads and writes them as HTML
 * text. Alpha is never put through the curves. ParseHtmlColor tries hex digits first and the name
 * table second, while the ToHtmlString methods go the other way through ToByte, which limits each
 * channel to one byte.
 */
#include "engine/render/Color.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

namespace engine {

namespace {

// The sRGB curve: a straight piece near black, a power above it, so 0.5 becomes about 0.214.
// ToGamma is the inverse.
float ToLinear(float c) { return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f); }
float ToGamma(float c) { return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f; }

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Named {
    const char* name;
    Color color;
};

// Names must be lower case, as the lookup lowers its input. The count must match the entries: a
// spare slot would hold a null name, which the comparison cannot take.
constexpr std::array<Named, 23> kNames { {
    { "red", { 1, 0, 0, 1 } },
    { "cyan", { 0, 1, 1, 1 } },
    { "blue", { 0, 0, 1, 1 } },
    { "darkblue", { 0, 0, 160.0f / 255, 1 } },
    { "lightblue", { 173.0f / 255, 216.0f / 255, 230.0f / 255, 1 } },
    { "purple", { 128.0f / 255, 0, 128.0f / 255, 1 } },
    { "yellow", { 1, 1, 0, 1 } },
    { "lime", { 0, 1, 0, 1 } },
    { "fuchsia", { 1, 0, 1, 1 } },
    { "white", { 1, 1, 1, 1 } },
    { "silver", { 192.0f / 255, 192.0f / 255, 192.0f / 255, 1 } },
    { "grey", { 128.0f / 255, 128.0f / 255, 128.0f / 255, 1 } },
    { "gray", { 128.0f / 255, 128.0f / 255, 128.0f / 255, 1 } },
    { "black", { 0, 0, 0, 1 } },
    { "orange", { 1, 165.0f / 255, 0, 1 } },
    { "brown", { 165.0f / 255, 42.0f / 255, 42.0f / 255, 1 } },
    { "maroon", { 128.0f / 255, 0, 0, 1 } },
    { "green", { 0, 128.0f / 255, 0, 1 } },
    { "olive", { 128.0f / 255, 128.0f / 255, 0, 1 } },
    { "navy", { 0, 0, 128.0f / 255, 1 } },
    { "teal", { 0, 128.0f / 255, 128.0f / 255, 1 } },
    { "aqua", { 0, 1, 1, 1 } },
    { "magenta", { 1, 0, 1, 1 } },
} };

uint8_t ToByte(float v)
{
    float c = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
    // Clamped first, so the result fits a byte, then rounded: 0.5 gives 127.5 and becomes 128,
    // written "80".
    return static_cast<uint8_t>(std::lround(c * 255.0f));
}

}

Color Color::Linear() const { return { ToLinear(r), ToLinear(g), ToLinear(b), a }; }
Color Color::Gamma() const { return { ToGamma(r), ToGamma(g), ToGamma(b), a }; }

Color Color::Lerp(Color from, Color to, float t)
{
    t = Math::Clamp01(t);
    return { from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t };
}

std::optional<Color> Color::ParseHtmlColor(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    bool hash = text.front() == '#';
    std::string_view hex = hash ? text.substr(1) : text;
    bool allHex = !hex.empty();
    for (char c : hex) {
        allHex = allHex && HexDigit(c) >= 0;
    }
    // The # is optional, so a bare word such as "fade" is read as four digits. Other lengths fall
    // through.
    if (allHex && (hex.size() == 3 || hex.size() == 4 || hex.size() == 6 || hex.size() == 8)) {
        float ch[4] { 0, 0, 0, 1 };
        if (hex.size() <= 4) {
            for (size_t i = 0; i < hex.size(); ++i) {
                // Times 17 doubles the digit, as in CSS: 8 becomes 136, which is 0x88. Alpha keeps
                // its 1 unless a fourth digit is given.
                ch[i] = static_cast<float>(HexDigit(hex[i]) * 17) / 255.0f;
            }
        } else {
            for (size_t i = 0; i < hex.size() / 2; ++i) {
                ch[i] = static_cast<float>(HexDigit(hex[2 * i]) * 16 + HexDigit(hex[2 * i + 1])) / 255.0f;
            }
        }
        return Color { ch[0], ch[1], ch[2], ch[3] };
    }
    // Names are looked up only without the #, so "#red" gives nothing.
    if (hash) {
        return std::nullopt;
    }
    std::string lower(text);
    for (auto& c : lower) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const auto& n : kNames) {
        if (lower == n.name) {
            return n.color;
        }
    }
    return std::nullopt;
}

std::string Color::ToHtmlStringRGB(Color c)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X", ToByte(c.r), ToByte(c.g), ToByte(c.b));
    return buf;
}

std::string Color::ToHtmlStringRGBA(Color c)
{
    // Eight digits and the closing null need nine bytes.
    char buf[10];
    std::snprintf(buf, sizeof buf, "%02X%02X%02X%02X", ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a));
    return buf;
}

}
