#pragma once

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string_view>

namespace engine::Paths {

// A name that may become one path segment: not empty, not "." or "..", at
// most 255 bytes, and only letters, digits, "_", "-", "." and blanks.
bool IsSafeSegment(std::string_view segment);

// The one checked join for paths built from outside data (car ids, paint
// keys, file names from URLs, peer messages). Each segment must be safe;
// a refusal is logged and gives no path.
std::optional<std::filesystem::path> Join(const std::filesystem::path& root, std::initializer_list<std::string_view> segments);

// The same for a relative path with "/" between segments, such as "cars/Vordi_Aster".
std::optional<std::filesystem::path> JoinRelative(const std::filesystem::path& root, std::string_view relative);

// The default data folder: $XDG_DATA_HOME/vordi-showroom, else ~/.local/share/vordi-showroom.
std::filesystem::path DefaultDataFolder();

}
