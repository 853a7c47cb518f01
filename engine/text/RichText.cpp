/*
 * Splits tagged UTF-8 into plain UTF-16 text and a style index for each code unit. Parse scans for
 * bracketed candidates and hands each to ApplyTag, which records opened and closed styles in
 * Stacks or refuses the tag, leaving it in the literal text. Literal bytes are converted when an
 * accepted tag or the end of input is reached, still under the style that was current before that
 * tag. After that the stack tops are folded over the base style into an entry of the style table.
 */
#include "engine/core/StringUtil.h"
#include "engine/text/RichText.h"

#include <unicode/unistr.h> // UTF-8 to UTF-16 with U+FFFD for malformed bytes

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>

namespace engine {

namespace {

// Upper limit for sizes set by a size tag; the base style's size is not clamped by it.
constexpr float MaxSizePx = 1024.0f;

// Strips blanks and tabs but not line breaks, so a tag name with a newline beside it matches
// nothing and stays literal.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) {
        s.remove_suffix(1);
    }
    return s;
}

std::string_view Unquote(std::string_view s)
{
    // Trimming comes before the quote test, so blanks outside the quotes go and blanks inside them
    // are kept. Mismatched quotes, or a single quote character, stay part of the value.
    s = Trim(s);
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
        s = s.substr(1, s.size() - 2);
    }
    return s;
}

std::optional<float> ParseNumber(std::string_view s)
{
    float value = 0.0f;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // The whole string has to be the number: "12abc" stops early and fails. from_chars also
    // accepts "inf" and "nan", hence the finite check.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// Accepts a colour name in any case, or '#' with 3, 4, 6 or 8 hex digits; anything else gives
// nullopt, which makes ApplyTag refuse the tag.
std::optional<Rgba8> ParseColor(std::string_view value)
{
    if (value.empty()) {
        return std::nullopt;
    }
    if (value.front() != '#') {
        static const std::array<std::pair<const char*, Rgba8>, 8> names { {
            { "black", { 0, 0, 0, 255 } },
            { "blue", { 0, 0, 255, 255 } },
            { "green", { 0, 255, 0, 255 } },
            { "orange", { 255, 128, 0, 255 } },
            { "purple", { 160, 32, 240, 255 } },
            { "red", { 255, 0, 0, 255 } },
            { "white", { 255, 255, 255, 255 } },
            { "yellow", { 255, 255, 0, 255 } },
        } };
        const std::string name = engine::StringUtil::ToLowerAscii(value);
        for (const auto& [known, color] : names) {
            if (name == known) {
                return color;
            }
        }
        return std::nullopt;
    }
    const std::string_view hex = value.substr(1);
    std::array<int, 8> digits {};
    // Checked before the loop because digits has room for eight entries.
    if (hex.size() != 3 && hex.size() != 4 && hex.size() != 6 && hex.size() != 8) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < hex.size(); ++i) {
        digits[i] = HexDigit(hex[i]);
        if (digits[i] < 0) {
            return std::nullopt;
        }
    }
    // Short forms repeat the digit: F gives 15 * 17 = 255 and 8 gives 136. Long forms pair two
    // digits: "80" gives 8 * 16 + 0 = 128.
    auto channel = [&](std::size_t i) -> std::uint8_t {
        if (hex.size() <= 4) {
            return static_cast<std::uint8_t>(digits[i] * 17);
        }
        return static_cast<std::uint8_t>(digits[2 * i] * 16 + digits[2 * i + 1]);
    };
    const bool hasAlpha = hex.size() == 4 || hex.size() == 8;
    return Rgba8 { channel(0), channel(1), channel(2), hasAlpha ? channel(3) : std::uint8_t { 255 } };
}

// Applies one tag to the style stacks. False when the tag is not one of
// ours, which leaves it as literal text: an author who writes "<3" or a
// tag we do not support sees it instead of losing text.
struct Stacks {
    // Resolved pixel sizes, so nested percentages do not multiply: 50% inside 200% on a base of 32
    // is 16.
    std::vector<float> sizes;
    std::vector<Rgba8> colors;
    std::vector<std::string> fonts;
    std::vector<std::pair<int, Rgba8>> marks;
    // Depth counters, so text stays bold until the outermost of several nested tags is closed.
    int bold { 0 };
    int italic { 0 };
    // Goes up with each accepted mark and is not lowered on closing, so an id is not reused within
    // one parse.
    int nextMark { 0 };
};

// Takes the text between the brackets. A refused tag leaves the stacks untouched, so Parse can
// treat it as literal text; a br tag is reported through lineBreak instead of a stack.
bool ApplyTag(std::string_view content, const TextStyle& base, Stacks& stacks, bool& lineBreak)
{
    const std::size_t eq = content.find('=');
    const std::string name = engine::StringUtil::ToLowerAscii(Trim(content.substr(0, eq)));
    const bool hasValue = eq != std::string_view::npos;
    const std::string_view value = hasValue ? Unquote(content.substr(eq + 1)) : std::string_view {};

    // The presence of '=' picks the set of valid names: "b=1" or "/size=3" is refused here, and so
    // is "size" without a value.
    if (!hasValue) {
        auto pop = [](auto& stack) {
            if (!stack.empty()) {
                stack.pop_back();
            }
        };
        if (name == "br") {
            lineBreak = true;
        } else if (name == "b") {
            ++stacks.bold;
        } else if (name == "/b") {
            // Stopping at zero keeps a stray closing tag from cancelling the next opening one.
            stacks.bold = std::max(0, stacks.bold - 1);
        } else if (name == "i") {
            ++stacks.italic;
        } else if (name == "/i") {
            stacks.italic = std::max(0, stacks.italic - 1);
        } else if (name == "/size") {
            pop(stacks.sizes);
        } else if (name == "/color") {
            pop(stacks.colors);
        } else if (name == "/font") {
            pop(stacks.fonts);
        } else if (name == "/mark") {
            pop(stacks.marks);
        } else {
            return false;
        }
        return true;
    }
    if (name == "size") {
        std::optional<float> size;
        if (!value.empty() && value.back() == '%') {
            if (auto percent = ParseNumber(value.substr(0, value.size() - 1))) {
                // Percentages refer to the base style, not the enclosing size: 150% on 32 is 48.
                size = base.sizePx * *percent / 100.0f;
            }
        } else if (value.size() > 2 && value.substr(value.size() - 2) == "px") {
            size = ParseNumber(value.substr(0, value.size() - 2));
        } else {
            size = ParseNumber(value);
        }
        if (!size || *size < 0.0f) {
            return false;
        }
        // Negative sizes were refused above; zero is raised to 1 and 5000 is lowered to 1024.
        stacks.sizes.push_back(std::clamp(*size, 1.0f, MaxSizePx));
        return true;
    }
    if (name == "color") {
        if (auto color = ParseColor(value)) {
            stacks.colors.push_back(*color);
            return true;
        }
        return false;
    }
    if (name == "mark") {
        if (auto color = ParseColor(value)) {
            stacks.marks.emplace_back(stacks.nextMark++, *color);
            return true;
        }
        return false;
    }
    if (name == "font") {
        if (value.empty()) {
            return false;
        }
        stacks.fonts.emplace_back(value);
        return true;
    }
    return false;
}

}

RichText RichText::Parse(std::string_view utf8, const TextStyle& base)
{
    RichText result;
    // Entry 0 is the base style, matching the initial value of current.
    result.styles_.push_back(base);
    Stacks stacks;
    int current = 0;

    auto currentStyle = [&] {
        TextStyle style = base;
        if (!stacks.sizes.empty()) {
            style.sizePx = stacks.sizes.back();
        }
        if (!stacks.colors.empty()) {
            style.color = stacks.colors.back();
        }
        if (!stacks.fonts.empty()) {
            style.fontAsset = stacks.fonts.back();
        }
        if (!stacks.marks.empty()) {
            style.markId = stacks.marks.back().first;
            style.markColor = stacks.marks.back().second;
        }
        // A bold or italic base cannot be switched off by closing tags.
        style.bold = base.bold || stacks.bold > 0;
        style.italic = base.italic || stacks.italic > 0;
        return style;
    };
    auto restyle = [&] {
        const TextStyle style = currentStyle();
        auto it = std::find(result.styles_.begin(), result.styles_.end(), style);
        // The index is taken before push_back, which may invalidate the iterator. For a new style
        // it equals the old table size, which is where push_back puts it. Equal styles share one
        // entry.
        current = static_cast<int>(it - result.styles_.begin());
        if (it == result.styles_.end()) {
            result.styles_.push_back(style);
        }
    };
    // The one place that adds text, which keeps text_ and styleOfUnit_ the same length.
    auto appendUnit = [&](char16_t unit) {
        result.text_.push_back(unit);
        result.styleOfUnit_.push_back(current);
    };
    auto appendLiteral = [&](std::string_view bytes) {
        if (bytes.empty()) {
            return;
        }
        // Stretches are cut only next to '<' and '>', which are single ASCII bytes, so no
        // well-formed multi-byte character is split between two conversions.
        const icu::UnicodeString converted = icu::UnicodeString::fromUTF8(
            icu::StringPiece(bytes.data(), static_cast<std::int32_t>(bytes.size())));
        for (std::int32_t i = 0; i < converted.length(); ++i) {
            const char16_t unit = converted.charAt(i);
            if (unit == u'\n' || unit == 0x2028 || unit == 0x2029) {
                appendUnit(u'\n');
            } else if (unit == u'\t') {
                appendUnit(u' ');
            } else if (unit < 0x20 || unit == 0x7F) {
                continue; // "\r" and the other controls show nothing
            } else {
                appendUnit(unit);
            }
        }
    };

    // First byte not yet emitted; it moves only when a tag is accepted.
    std::size_t literalStart = 0;
    std::size_t i = 0;
    while (i < utf8.size()) {
        if (utf8[i] != '<') {
            ++i;
            continue;
        }
        const std::size_t close = utf8.find('>', i + 1);
        const std::size_t nextOpen = utf8.find('<', i + 1);
        // With no '>' left, or another '<' before it, this bracket is literal. In "a < b <i>" only
        // the second one is tried as a tag.
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            ++i;
            continue;
        }
        bool lineBreak = false;
        if (!ApplyTag(utf8.substr(i + 1, close - i - 1), base, stacks, lineBreak)) {
            ++i;
            continue;
        }
        // ApplyTag has already changed the stacks, but current still names the old style until
        // restyle runs, so the text before the tag keeps its look.
        appendLiteral(utf8.substr(literalStart, i - literalStart));
        if (lineBreak) {
            appendUnit(u'\n');
        } else {
            restyle();
        }
        i = close + 1;
        literalStart = i;
    }
    appendLiteral(utf8.substr(literalStart));
    return result;
}

}
