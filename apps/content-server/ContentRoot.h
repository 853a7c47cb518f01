#pragma once

#include <filesystem>
#include <string_view>

namespace contentserver {

// The served folder. A request path maps to a regular file inside it or to a
// refusal: nothing outside the folder is reachable, by "..", by an absolute
// path, or through a symbolic link that points out of it.
class ContentRoot {
public:
    struct Lookup {
        int status { 404 }; // 200 when `file` is servable
        std::filesystem::path file;
    };

    // False when `folder` is not an existing directory.
    bool Open(const std::filesystem::path& folder);
    const std::filesystem::path& GetFolder() const { return folder_; }

    // `path` is the decoded request path. 400 for a path that tries to leave the
    // folder or is malformed, 404 for anything that is not a file inside it.
    Lookup Resolve(std::string_view path) const;

private:
    std::filesystem::path folder_;
};

}
