#pragma once

#include <string>
#include <string_view>
#include <vector>

// Small ASCII text helpers shared by the engine and the showroom.
namespace engine::StringUtil {

// The parts between separators; an empty text gives one empty part.
inline std::vector<std::string> Split(std::string_view text, std::string_view separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = separator.empty() ? std::string_view::npos : text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

inline char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The text with its ASCII letters in lower case; other bytes (UTF-8 included) unchanged.
inline std::string ToLowerAscii(std::string_view s)
{
    std::string out(s);
    for (auto& c : out) {
        c = LowerAscii(c);
    }
    return out;
}

// Whether the two texts are the same once their ASCII letters are in lower case.
inline bool EqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// `prefix` given in lower case; ASCII letters of `s` compare without regard to case.
inline bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    if (s.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (LowerAscii(s[i]) != prefix[i]) {
            return false;
        }
    }
    return true;
}

}
