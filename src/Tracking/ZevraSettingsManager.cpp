/*
 * Provides the configuration folder at start-up: Awake looks for an existing document and, finding
 * none, unpacks a zip held in memory. UnpackConfigFolder takes the entries in archive order, has
 * Destination check each name before anything is created for it, and lets CopyEntry stream the
 * data to disk. The first failure is logged and ends the unpacking with false.
 */
#include "Tracking/ZevraSettingsManager.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"

#include "engine/core/IniFile.h"
#include "engine/core/Log.h"
#include "engine/core/Paths.h"

#include <zip.h> // archive read

#include <fstream>
#include <memory>
#include <system_error>

extern const unsigned char VordiDefaultPortalConfigZip[];
extern const std::size_t VordiDefaultPortalConfigZipSize;

namespace fs = std::filesystem;

namespace {

constexpr const char* LogPrefix = "[ZevraSettingsManager] ";
// A configuration folder is a few small documents; these bound an outside
// archive well above that.
constexpr zip_int64_t MaxEntries = 256;
constexpr zip_uint64_t MaxEntryBytes = 4u << 20;

struct ZipCloser {
    // Discarding closes the archive without writing anything back, which suits one opened
    // read-only.
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};

void Fail(const std::string& what) { engine::Log::Error(LogPrefix + what); }

// The entry's path below `root`, or nothing when it would leave it. The
// lexical test catches "../x" and "/abs/x"; the checked join then refuses
// names outside the safe character set as well.
std::optional<fs::path> Destination(const fs::path& root, const std::string& rootText, const std::string& name)
{
    // rootText must end in a separator, or a sibling would pass the prefix test. With root
    // "/cfg/", "a/./b" becomes "/cfg/a/b" and passes, while "../cfg2/x" becomes "/cfg2/x" and is
    // refused.
    std::string full = (root / name).lexically_normal().string();
    if (full.compare(0, rootText.size(), rootText) != 0) {
        return std::nullopt;
    }
    std::string relative = full.substr(rootText.size());
    // An empty name or "./" normalises to the root itself.
    if (relative.empty()) {
        return root;
    }
    // A folder entry such as "a/" is joined as "a".
    if (relative.back() == '/') {
        relative.pop_back();
    }
    return engine::Paths::JoinRelative(root, relative);
}

bool CopyEntry(zip_t* zip, zip_uint64_t index, const fs::path& target, const std::string& name)
{
    std::unique_ptr<zip_file_t, ZipFileCloser> in(zip_fopen_index(zip, index, 0));
    if (!in) {
        Fail("Cannot open " + name + " in the archive: " + zip_strerror(zip));
        return false;
    }
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    if (!out) {
        Fail("Cannot write " + target.string());
        return false;
    }
    char buf[16384];
    zip_uint64_t total = 0;
    while (true) {
        zip_int64_t got = zip_fread(in.get(), buf, sizeof buf);
        if (got < 0) {
            Fail("Cannot read " + name + " in the archive: " + zip_file_strerror(in.get()));
            return false;
        }
        if (got == 0) {
            break;
        }
        // Counts the bytes actually unpacked, not the size the archive declares, and checks before
        // writing, so no more than 4 MiB of an entry reaches the disk.
        total += static_cast<zip_uint64_t>(got);
        if (total > MaxEntryBytes) {
            Fail("Entry too large in zip: " + name);
            return false;
        }
        out.write(buf, got);
    }
    // A stream keeps its error state, so one check after the flush covers all the writes above as
    // well as data still buffered.
    out.flush();
    if (!out) {
        Fail("Cannot write " + target.string());
        return false;
    }
    return true;
}

}

std::string ZevraSettingsManager::GetConfigFolderPath() { return Orvalis::HalvexPortalConfig::GetOrvalisConfigFolderPath(); }

// No separator is added here; one of the two strings has to bring it.
std::string ZevraSettingsManager::GetConfigFilePath() { return GetConfigFolderPath() + ZevraConfigFile; }

int ZevraSettingsManager::GetTouchDisplayId() { return engine::IniFile::GetInt(GetConfigFilePath(), "General", "TOUCH_DISPLAY_ID", 0); }

std::vector<std::uint8_t> ZevraSettingsManager::ShippedDefaultConfigFolder()
{
    // The two pointers are taken as a range, so this returns a copy of the embedded bytes.
    return { VordiDefaultPortalConfigZip, VordiDefaultPortalConfigZip + VordiDefaultPortalConfigZipSize };
}

bool ZevraSettingsManager::UnpackConfigFolder(const std::vector<std::uint8_t>& bytes, const fs::path& folder)
{
    std::error_code ec;
    fs::path root = fs::absolute(folder, ec);
    if (ec) {
        Fail("No folder to unpack into: " + ec.message());
        return false;
    }
    // Appending an empty path adds the trailing separator that Destination relies on: "/cfg"
    // becomes "/cfg/".
    root = (root.lexically_normal() / "").lexically_normal();
    const std::string rootText = root.string();

    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 leaves the buffer with the caller, so `bytes` must outlive the archive.
    zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &zerr);
    std::unique_ptr<zip_t, ZipCloser> zip(source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr) : nullptr);
    if (!zip) {
        Fail(std::string("Not a valid archive: ") + zip_error_strerror(&zerr));
        // An opened archive owns its source; after a failed open it is still ours to free.
        if (source) {
            zip_source_free(source);
        }
        zip_error_fini(&zerr);
        return false;
    }
    zip_error_fini(&zerr);

    zip_int64_t count = zip_get_num_entries(zip.get(), 0);
    // 256 entries are accepted, 257 are not; a negative count is refused too.
    if (count < 0 || count > MaxEntries) {
        Fail("Too many entries in zip: " + std::to_string(count));
        return false;
    }
    for (zip_int64_t i = 0; i < count; ++i) {
        auto index = static_cast<zip_uint64_t>(i);
        const char* rawName = zip_get_name(zip.get(), index, ZIP_FL_ENC_GUESS);
        // A missing name is treated as empty and so handled below as the root folder.
        std::string name = rawName ? rawName : "";
        auto target = Destination(root, rootText, name);
        if (!target) {
            Fail("Unsecure file path in zip: " + name);
            return false;
        }
        if (name.empty() || name.back() == '/') {
            fs::create_directories(*target, ec);
            if (ec) {
                Fail("Cannot create " + target->string() + ": " + ec.message());
                return false;
            }
            continue;
        }
        // An archive may list "a/b.txt" without an entry for "a/", so the parent is created here.
        fs::create_directories(target->parent_path(), ec);
        if (ec) {
            Fail("Cannot create " + target->parent_path().string() + ": " + ec.message());
            return false;
        }
        engine::Log::Info(std::string(LogPrefix) + ": Creating file " + name);
        if (!CopyEntry(zip.get(), index, *target, name)) {
            return false;
        }
    }
    return true;
}

void ZevraSettingsManager::Awake()
{
    std::string folder = GetConfigFolderPath();
    // Any document found ends the call, so existing settings are not overwritten by the defaults.
    if (!Orvalis::HalvexPortalConfig::FindOrvalisConfFile(folder).empty()) {
        return;
    }
    engine::Log::Info(std::string(LogPrefix) + ": No Orvalis config file found, generating default config files in " + folder);
    UnpackConfigFolder(defaultMobileConfigFolderZipped, folder);
}
