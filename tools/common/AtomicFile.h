#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>
#include <system_error>

namespace tools {

// Writes a whole file through a temporary beside it and a rename, so a
// build stopped midway never leaves a half-written output that looks done.
inline bool WriteFileAtomically(const std::filesystem::path& path, std::string_view bytes)
{
    std::filesystem::path tmp = path;
    tmp += ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

}
