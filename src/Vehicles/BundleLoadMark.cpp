/*
 * Keeps a small file next to a bundle for as long as its load runs, so that a later run can tell a
 * load that was cut short. Begin creates the file and hands out an object whose destructor removes
 * it, so the caller must hold that object until the load has ended. LoadWasCut looks for the file,
 * and Discard clears both files for a fresh start.
 */
#include "Vehicles/BundleLoadMark.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h> // open, for a flushed mark
#include <system_error>
#include <unistd.h> // fsync

namespace fs = std::filesystem;
using engine::Log;

namespace {

// The mark and its folder entry both reach the disk.
bool WriteDurably(const fs::path& path)
{
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    // A new name is stored in the folder, so the folder is flushed too; a bare file name has an
    // empty parent, which means the current folder.
    int dir = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return ok;
}

}

std::optional<fs::path> BundleLoadMark::MarkOf(const fs::path& bundle)
{
    return engine::Paths::Join(bundle.parent_path(), { bundle.filename().string() + ".loading" });
}

std::unique_ptr<BundleLoadMark> BundleLoadMark::Begin(const fs::path& bundle)
{
    auto mark = MarkOf(bundle);
    if (!mark || !WriteDurably(*mark)) {
        Log::Error("[BundleLoadMark] Cannot mark the load of " + bundle.string() + " : " + std::strerror(errno));
        return nullptr;
    }
    return std::unique_ptr<BundleLoadMark>(new BundleLoadMark(*mark));
}

BundleLoadMark::BundleLoadMark(fs::path mark)
    : mark_(std::move(mark))
{
}

BundleLoadMark::~BundleLoadMark()
{
    std::error_code ec;
    fs::remove(mark_, ec);
}

bool BundleLoadMark::LoadWasCut(const fs::path& bundle)
{
    auto mark = MarkOf(bundle);
    std::error_code ec;
    return mark && fs::exists(*mark, ec);
}

bool BundleLoadMark::Usable(const fs::path& bundle)
{
    std::error_code ec;
    return fs::is_regular_file(bundle, ec) && !LoadWasCut(bundle);
}

void BundleLoadMark::Discard(const fs::path& bundle, const char* who)
{
    Log::Warning(std::string("[") + who + "] The last load of " + bundle.string() + " never ended : the bundle is deleted");
    std::error_code ec;
    // The bundle goes first: were the mark removed first and the app killed in between, the bad
    // bundle would pass Usable.
    fs::remove(bundle, ec);
    if (auto mark = MarkOf(bundle)) {
        fs::remove(*mark, ec);
    }
}
