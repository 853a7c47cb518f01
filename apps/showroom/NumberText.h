#pragma once

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>

// Numbers typed on the command line or in a script. A text is read whole and
// within the bounds its use allows, so that no later conversion can overflow:
// anything else reads as nothing, and the caller says why with RangeText.

// The longest run a script or the command line may ask for, in frames: over four
// hours at 60 frames a second.
inline constexpr int MaxFrames = 1'000'000;

// A number in [min, max]: decimal digits with an optional "-" for a whole number, a
// finite decimal, with or without an exponent, for a real one.
template <typename T>
std::optional<T> ReadNumber(std::string_view text, T min, T max)
{
    T value {};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < min || value > max) {
        return std::nullopt;
    }
    if constexpr (std::is_floating_point_v<T>) {
        // NaN passes both comparisons above.
        if (!std::isfinite(value)) {
            return std::nullopt;
        }
    }
    return value;
}

// "a whole number from MIN to MAX", for the reason a number was refused.
template <typename T>
std::string RangeText(T min, T max)
{
    auto text = [](T v) {
        std::string s = std::to_string(v);
        if (s.find('.') != std::string::npos) {
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.') {
                s.pop_back();
            }
        }
        return s;
    };
    return std::string(std::is_integral_v<T> ? "a whole number" : "a number") + " from " + text(min) + " to " + text(max);
}
