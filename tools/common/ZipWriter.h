#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tools {

// Builds a zip archive in memory with libzip; entries are stored compressed
// with deflate except already-compressed formats (PNG, glb textures), which
// gain nothing from it.
class ZipWriter {
public:
    struct Entry {
        std::string name;
        std::vector<std::uint8_t> data;
    };

    void Add(std::string name, std::vector<std::uint8_t> data);
    const std::vector<Entry>& Entries() const { return entries; }

    // The archive bytes, or nullopt (with a log line on stderr) when libzip fails.
    std::optional<std::vector<std::uint8_t>> Finish() const;

    // Entry names and contents of an archive held in memory; nullopt when the
    // bytes are not a readable zip.
    static std::optional<std::vector<Entry>> Read(const std::vector<std::uint8_t>& archive);

private:
    std::vector<Entry> entries;
};

}
