#include "ContentRoot.h"

#include <algorithm>
#include <system_error>

namespace contentserver {

bool ContentRoot::Open(const std::filesystem::path& folder)
{
    std::error_code ec;
    auto canonical = std::filesystem::canonical(folder, ec);
    if (ec || !std::filesystem::is_directory(canonical, ec)) {
        return false;
    }
    folder_ = std::move(canonical);
    return true;
}

ContentRoot::Lookup ContentRoot::Resolve(std::string_view path) const
{
    // Pass 1: refuse what no content path looks like, before touching the disk.
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos
        || path.find('\\') != std::string_view::npos) {
        return { 400, {} };
    }
    std::filesystem::path relative;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) {
            end = path.size();
        }
        const auto segment = path.substr(start, end - start);
        if (segment == ".." || segment == ".") {
            return { 400, {} };
        }
        // Empty segments ("//") are skipped: a doubled slash never makes a path absolute.
        if (!segment.empty()) {
            relative /= std::filesystem::path(std::string(segment));
        }
        start = end + 1;
    }
    if (relative.empty()) {
        return { 404, {} };
    }

    // Pass 2: follow links and make sure the file really lies inside the folder.
    std::error_code ec;
    const auto real = std::filesystem::canonical(folder_ / relative, ec);
    if (ec) {
        return { 404, {} };
    }
    const auto [rootEnd, realEnd] = std::mismatch(folder_.begin(), folder_.end(), real.begin(), real.end());
    (void)realEnd;
    if (rootEnd != folder_.end() || !std::filesystem::is_regular_file(real, ec)) {
        return { 404, {} };
    }
    return { 200, real };
}

}
