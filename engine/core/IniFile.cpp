#include "engine/core/IniFile.h"

#include <ini.h> // INI parse

#include <charconv>
#include <cmath>
#include <cstdio>
#include <strings.h>
#include <type_traits>

namespace engine {

namespace {

struct Wanted {
    std::string_view section;
    std::string_view key;
    std::optional<std::string> value;
};

bool SameName(const char* a, std::string_view b) { return std::string_view(a).size() == b.size() && strncasecmp(a, b.data(), b.size()) == 0; }

// NOTE: the parser reports an indented line after a key as a second value
// of that key; keeping the first value keeps such lines out.
int OnEntry(void* user, const char* section, const char* name, const char* value)
{
    auto* wanted = static_cast<Wanted*>(user);
    if (name && value && !wanted->value && SameName(section, wanted->section) && SameName(name, wanted->key)) {
        wanted->value = std::string(value);
    }
    // Keep going whatever the line: foreign lines are errors to the parser.
    return 1;
}

std::string_view Trimmed(std::string_view s)
{
    constexpr std::string_view ws = " \t\r\n";
    size_t b = s.find_first_not_of(ws);
    if (b == std::string_view::npos) {
        return {};
    }
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

}

std::optional<std::string> IniFile::Lookup(const std::filesystem::path& file, std::string_view section, std::string_view key)
{
    // Opened for reading only, so a missing file stays missing.
    FILE* f = std::fopen(file.c_str(), "rb");
    if (!f) {
        return std::nullopt;
    }
    Wanted wanted { section, key, std::nullopt };
    ini_parse_file(f, OnEntry, &wanted);
    std::fclose(f);
    return wanted.value;
}

namespace {

// The whole trimmed value as a number, or `fallback`.
template<typename T> T Number(const std::optional<std::string>& value, T fallback)
{
    if (!value) {
        return fallback;
    }
    std::string_view t = Trimmed(*value);
    T n {};
    std::from_chars_result r;
    if constexpr (std::is_floating_point_v<T>) {
        r = std::from_chars(t.data(), t.data() + t.size(), n, std::chars_format::general);
    } else {
        r = std::from_chars(t.data(), t.data() + t.size(), n);
    }
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size()) {
        return fallback;
    }
    if constexpr (std::is_floating_point_v<T>) {
        if (!std::isfinite(n)) {
            return fallback;
        }
    }
    return n;
}

}

int IniFile::GetInt(const std::filesystem::path& file, std::string_view section, std::string_view key, int fallback)
{
    return Number(Lookup(file, section, key), fallback);
}

float IniFile::GetFloat(const std::filesystem::path& file, std::string_view section, std::string_view key, float fallback)
{
    return Number(Lookup(file, section, key), fallback);
}

}
