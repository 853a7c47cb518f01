#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Utils {

class IO {
public:
    // The relative address from `fromPath` to `toPath` (absolute paths or
    // URLs), unescaped; `toPath` unchanged when the schemes differ. Nothing,
    // with an error line naming the argument, when either is empty.
    static std::optional<std::string> MakeRelativePath(const std::string& fromPath, const std::string& toPath);

    // True when another process holds an exclusive lock on the file.
    static bool IsFileLocked(const std::filesystem::path& file);
};

}
