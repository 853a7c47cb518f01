#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Lookups in INI files: "[section]" lines and "key=value" lines, names
// compared without regard to letter case. Any other line (such as the lines
// of an XML document sharing the file) is skipped. A lookup never creates
// the file: a missing one simply holds no keys.
//
// When a key appears more than once in its section the first value counts;
// an indented line after a key is not taken as part of its value.
class IniFile {
public:
    // The value of `key` in `section`, trimmed; nothing when the file, the
    // section or the key is missing.
    static std::optional<std::string> Lookup(const std::filesystem::path& file, std::string_view section, std::string_view key);
    // The value as a whole (or a decimal) number; `fallback` when it is
    // missing or is not entirely a number.
    static int GetInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int fallback);
    static float GetFloat(const std::filesystem::path& file, std::string_view section, std::string_view key, float fallback);
};

}
