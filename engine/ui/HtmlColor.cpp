/*
 * Turns text into a colour, with a leading '#' choosing between the hex path and the name table.
 * On the hex path the digits are converted first, and their count then decides how they combine
 * into channels. Empty, unknown or malformed text gives nullopt, not a default colour.
 */
#include "engine/ui/HtmlColor.h"

#include <array>
#include <cctype>
#include <string>

namespace engine::ui {

namespace {
// Returns 0 to 15, or -1 for a character that is no hex digit. The cast to unsigned char is needed
// because tolower is undefined for negative values other than EOF.
int Hex(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

struct Named {
    const char* name;
    Color color;
};

// Names are stored in lower case because Parse lowers its input before comparing. Both spellings
// of grey are listed.
constexpr std::array<Named, 23> Names { {
    { "red", { 1, 0, 0, 1 } },
    { "cyan", { 0, 1, 1, 1 } },
    { "blue", { 0, 0, 1, 1 } },
    { "darkblue", { 0, 0, 160 / 255.0f, 1 } },
    { "lightblue", { 173 / 255.0f, 216 / 255.0f, 230 / 255.0f, 1 } },
    { "purple", { 128 / 255.0f, 0, 128 / 255.0f, 1 } },
    { "yellow", { 1, 1, 0, 1 } },
    { "lime", { 0, 1, 0, 1 } },
    { "fuchsia", { 1, 0, 1, 1 } },
    { "magenta", { 1, 0, 1, 1 } },
    { "white", { 1, 1, 1, 1 } },
    { "silver", { 192 / 255.0f, 192 / 255.0f, 192 / 255.0f, 1 } },
    { "grey", { 128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1 } },
    { "gray", { 128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1 } },
    { "black", { 0, 0, 0, 1 } },
    { "orange", { 1, 165 / 255.0f, 0, 1 } },
    { "brown", { 165 / 255.0f, 42 / 255.0f, 42 / 255.0f, 1 } },
    { "maroon", { 128 / 255.0f, 0, 0, 1 } },
    { "green", { 0, 128 / 255.0f, 0, 1 } },
    { "olive", { 128 / 255.0f, 128 / 255.0f, 0, 1 } },
    { "navy", { 0, 0, 128 / 255.0f, 1 } },
    { "teal", { 0, 128 / 255.0f, 128 / 255.0f, 1 } },
    { "aqua", { 0, 1, 1, 1 } },
} };
}

std::optional<Color> HtmlColor::Parse(std::string_view text)
{
    if (text.empty()) {
        return std::nullopt;
    }
    if (text[0] != '#') {
        std::string lower;
        for (char c : text) {
            lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        for (const auto& n : Names) {
            if (lower == n.name) {
                return n.color;
            }
        }
        return std::nullopt;
    }
    std::string_view digits = text.substr(1);
    int v[8];
    // Stops at eight digits to stay inside v; longer text falls to the default case below and is
    // refused.
    for (size_t i = 0; i < digits.size() && i < 8; ++i) {
        v[i] = Hex(digits[i]);
        if (v[i] < 0) {
            return std::nullopt;
        }
    }
    auto ch = [](int value) { return static_cast<float>(value) / 255.0f; };
    switch (digits.size()) {
    case 3:
    case 4: {
        // Times 17 doubles a digit: 'F' becomes 255 and '8' becomes 136, the same as "88". Alpha
        // is opaque unless a fourth digit sets it.
        Color c { ch(v[0] * 17), ch(v[1] * 17), ch(v[2] * 17), 1.0f };
        if (digits.size() == 4) {
            c.w = ch(v[3] * 17);
        }
        return c;
    }
    case 6:
    case 8: {
        // Two digits make one byte, high digit first: "80" is 8 * 16 + 0 = 128.
        Color c { ch(v[0] * 16 + v[1]), ch(v[2] * 16 + v[3]), ch(v[4] * 16 + v[5]), 1.0f };
        if (digits.size() == 8) {
            c.w = ch(v[6] * 16 + v[7]);
        }
        return c;
    }
    default:
        return std::nullopt;
    }
}

}
