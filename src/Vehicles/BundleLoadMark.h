#pragma once

#include <filesystem>
#include <memory>
#include <optional>

// A bundle that brings the app down while it loads would do so again at
// every open, since a stored bundle is never downloaded again. So a load
// first leaves a mark file beside the bundle ("<bundle>.loading") and takes
// it away when the load ends, well or with a clean failure. A mark found
// before a load means the run that began it was killed: the bundle is
// thrown away and downloaded afresh.
class BundleLoadMark {
public:
    // Writes the mark and flushes it to the disk before returning, so that a
    // crash right after still leaves it. A mark that cannot be written is
    // logged and the load goes on unmarked.
    static std::unique_ptr<BundleLoadMark> Begin(const std::filesystem::path& bundle);
    // Removes the mark: the load ended.
    ~BundleLoadMark();
    BundleLoadMark(const BundleLoadMark&) = delete;
    BundleLoadMark& operator=(const BundleLoadMark&) = delete;

    // The mark's path, through the checked join; nothing when the bundle's name leaves no room for it.
    static std::optional<std::filesystem::path> MarkOf(const std::filesystem::path& bundle);
    // True when a load of the bundle began and never ended.
    static bool LoadWasCut(const std::filesystem::path& bundle);
    // The bundle is on disk and no load of it was cut short.
    static bool Usable(const std::filesystem::path& bundle);
    // Deletes the bundle and its mark, logging it under `who`.
    static void Discard(const std::filesystem::path& bundle, const char* who);

private:
    explicit BundleLoadMark(std::filesystem::path mark);
    std::filesystem::path mark_;
};
