/*
 * Builds paths from outside names one checked segment at a time, and picks the data folder from
 * the environment. Both joins start from the root, which is not itself checked, and append a
 * segment only after IsSafeSegment accepts it. The first refusal is logged and ends the join with
 * nullopt, so a caller gets a whole path or none.
 */
#include "engine/core/Paths.h"

#include "engine/core/Log.h"

#include <cstdlib>
#include <string>

namespace engine::Paths {

bool IsSafeSegment(std::string_view s)
{
    if (s.empty() || s.size() > 255 || s == "." || s == "..") {
        return false;
    }
    // Bytes of a non-ASCII UTF-8 character are 0x80 or above and match no range, so such names are
    // refused, as are slashes and control characters.
    for (unsigned char c : s) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.' || c == ' ';
        if (!ok) {
            return false;
        }
    }
    // A leading or trailing blank makes names that look alike on screen.
    return s.front() != ' ' && s.back() != ' ';
}

static void Refuse(std::string_view segment)
{
    // Cut to 80 bytes and stripped of control characters, so a refused name cannot split or flood
    // the log line.
    std::string shown(segment.substr(0, 80));
    for (auto& c : shown) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = '?';
        }
    }
    Log::Error("[Paths] Refused path segment \"" + shown + "\"");
}

std::optional<std::filesystem::path> Join(const std::filesystem::path& root, std::initializer_list<std::string_view> segments)
{
    std::filesystem::path out = root;
    for (auto segment : segments) {
        if (!IsSafeSegment(segment)) {
            Refuse(segment);
            return std::nullopt;
        }
        out /= std::string(segment);
    }
    return out;
}

std::optional<std::filesystem::path> JoinRelative(const std::filesystem::path& root, std::string_view relative)
{
    std::filesystem::path out = root;
    size_t start = 0;
    // The `<=` gives an empty last segment its own pass: "cars/" takes "cars", then start is 5,
    // equal to the size, and the empty rest is skipped. An empty string is refused, because start
    // is still 0.
    while (start <= relative.size()) {
        size_t slash = relative.find('/', start);
        std::string_view segment = relative.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // A trailing "/" ends the path; an empty segment anywhere else is refused.
        if (!(segment.empty() && slash == std::string_view::npos && start > 0)) {
            if (!IsSafeSegment(segment)) {
                Refuse(segment);
                return std::nullopt;
            }
            out /= std::string(segment);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return out;
}

std::filesystem::path DefaultDataFolder()
{
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
        return std::filesystem::path(xdg) / "vordi-showroom";
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return std::filesystem::path(home) / ".local" / "share" / "vordi-showroom";
    }
    return std::filesystem::temp_directory_path() / "vordi-showroom";
}

}
