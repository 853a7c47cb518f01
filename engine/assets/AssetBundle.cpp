/*
 * Opens zip archives of models and textures and turns their entries into shared assets. Opening
 * and loading each have two halves: a worker job reads the archive and returns a closure, and that
 * closure runs on the main thread to register the bundle or cache the asset and complete the
 * request. A load asked for while its bundle is still opening relies on jobs and closures keeping
 * their queued order. The archive is shared with the jobs and has its own mutex, while the
 * bundle's cache is left to the main-thread half.
 */
#include "engine/core/StringUtil.h"
#include "engine/assets/AssetBundle.h"

#include "engine/assets/AssetBundleManager.h"
#include "engine/assets/GltfImporter.h"
#include "engine/assets/ModelAsset.h"
#include "engine/assets/TextureImporter.h"
#include "engine/core/World.h"

#include <zip.h> // bundle archives

#include <algorithm>
#include <cctype>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <span>

namespace engine {

namespace {

// Entry names come from outside: refuse anything that could name a place
// outside the archive if someone ever extracted it.
bool IsSafeEntryName(std::string_view name)
{
    // Backslashes and colons are refused because some platforms read them as separators or drive
    // prefixes.
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos
        || name.find(':') != std::string_view::npos) {
        return false;
    }
    // Read as unsigned, so the bytes of non-ASCII UTF-8 names count as 0x80 and up and are not
    // mistaken for control characters.
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7f) {
            return false;
        }
    }
    size_t start = 0;
    // The bound includes size() because a name ending in a slash leaves an empty last segment,
    // which is looked at before the loop ends.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        auto segment = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Only a whole segment counts: "a/../b" is refused, while "a..b" passes.
        if (segment == "..") {
            return false;
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return true;
}

// Matches without regard to letter case. Any stands here for an extension that is not loaded, and
// ReadDirectory skips such entries.
AssetType TypeOfExtension(std::string_view extension)
{
    const std::string ext = engine::StringUtil::ToLowerAscii(extension);
    if (ext == ".glb") {
        return AssetType::Model;
    }
    if (ext == ".png" || ext == ".jpg" || ext == ".jpeg") {
        return AssetType::Texture;
    }
    return AssetType::Any;
}

void LogError(World& world, const std::string& line) { world.GetLog().Write(LogLevel::Error, line); }

}

// The open zip of one bundle, over the archive bytes it keeps alive. Worker
// jobs hold it shared, so an Unload during a load only closes it once the
// job is over.
class AssetBundle::Archive {
public:
    ~Archive()
    {
        // Closes the archive without writing anything. This runs before the members are destroyed,
        // so the bytes the zip reads from are still there.
        if (zip_) {
            zip_discard(zip_);
        }
    }

    // Opens and checks the whole directory; null with `error` set when the
    // archive is refused.
    static std::shared_ptr<Archive> Open(std::shared_ptr<const std::vector<uint8_t>> bytes, std::vector<Entry>& entries, std::string& error)
    {
        if (bytes->empty()) {
            error = "[AssetBundle] Not an archive: no bytes";
            return nullptr;
        }
        if (bytes->size() > MaxArchiveSize) {
            error = "[AssetBundle] Archive too large: " + std::to_string(bytes->size()) + " bytes";
            return nullptr;
        }
        zip_error_t zerr;
        zip_error_init(&zerr);
        // The 0 tells libzip not to free the buffer. It reads from the caller's memory without a
        // copy, which is why the Archive has to hold on to `bytes`.
        zip_source_t* source = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &zerr);
        if (!source) {
            error = std::string("[AssetBundle] Cannot read archive: ") + zip_error_strerror(&zerr);
            zip_error_fini(&zerr);
            return nullptr;
        }
        zip_t* zip = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &zerr);
        if (!zip) {
            error = std::string("[AssetBundle] Not a valid archive: ") + zip_error_strerror(&zerr);
            // A failed open leaves the source with the caller, so it is freed here; after a
            // successful open it belongs to the zip handle.
            zip_source_free(source);
            zip_error_fini(&zerr);
            return nullptr;
        }
        zip_error_fini(&zerr);
        // The constructor is private, out of make_shared's reach. Moving the shared pointer leaves
        // the buffer where it is, so the source stays valid.
        auto archive = std::shared_ptr<Archive>(new Archive(std::move(bytes), zip));
        if (!archive->ReadDirectory(entries, error)) {
            // Dropping the archive closes the zip. `entries` may be partly filled by now, so
            // callers must go by the null result and not by the list.
            return nullptr;
        }
        return archive;
    }

    // The bytes of one entry, read once straight into their own block: a car's
    // model is a megabyte or more, and zero-filling it first costs as much as
    // the read. libzip checks the entry's CRC as it reads.
    struct Bytes {
        std::unique_ptr<uint8_t[]> data;
        size_t size { 0 };
        std::span<const uint8_t> Span() const { return { data.get(), size }; }
    };

    std::optional<Bytes> Read(const Entry& entry, std::string& error)
    {
        // One zip handle cannot serve several threads at once; the lock covers the error text read
        // from it as well.
        std::lock_guard lock(mutex_);
        zip_file_t* file = zip_fopen_index(zip_, entry.index, 0);
        if (!file) {
            error = "[AssetBundle] Cannot open entry " + entry.path + ": " + zip_strerror(zip_);
            return std::nullopt;
        }
        // The block is left uninitialised and its size comes from the directory, which
        // ReadDirectory has already held to MaxEntrySize.
        Bytes data { std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(entry.size)), static_cast<size_t>(entry.size) };
        zip_int64_t got = entry.size == 0 ? 0 : zip_fread(file, data.data.get(), entry.size);
        // One more byte must not exist: the declared size is the whole entry.
        uint8_t extra = 0;
        // For an entry declared as 100 bytes, the first read must return 100 and this one 0. A
        // short first read skips the probe and fails the check below anyway.
        zip_int64_t more = got == static_cast<zip_int64_t>(entry.size) ? zip_fread(file, &extra, 1) : 0;
        // Copied before zip_fclose, since the message belongs to the file handle.
        std::string fileError = zip_file_strerror(file);
        zip_fclose(file);
        if (got != static_cast<zip_int64_t>(entry.size) || more != 0) {
            error = "[AssetBundle] Damaged entry " + entry.path + ": " + (got < 0 || more < 0 ? fileError : "size differs from the directory");
            return std::nullopt;
        }
        return data;
    }

private:
    Archive(std::shared_ptr<const std::vector<uint8_t>> bytes, zip_t* zip)
        : bytes_(std::move(bytes))
        , zip_(zip)
    {
    }

    bool ReadDirectory(std::vector<Entry>& entries, std::string& error)
    {
        const zip_int64_t count = zip_get_num_entries(zip_, 0);
        if (count < 0 || static_cast<uint64_t>(count) > MaxEntries) {
            error = "[AssetBundle] Too many entries: " + std::to_string(count) + " (at most " + std::to_string(MaxEntries) + ")";
            return false;
        }
        uint64_t total = 0;
        std::set<std::pair<std::string, int>> seen;
        for (zip_int64_t i = 0; i < count; ++i) {
            zip_stat_t st;
            zip_stat_init(&st);
            // libzip flags which fields it could fill in, so the name and size may be used only
            // when their bits are set.
            if (zip_stat_index(zip_, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME) || !(st.valid & ZIP_STAT_SIZE)) {
                error = "[AssetBundle] Unreadable directory entry " + std::to_string(i);
                return false;
            }
            const std::string path = st.name;
            if (!IsSafeEntryName(path)) {
                error = "[AssetBundle] Refused entry name: " + path;
                return false;
            }
            if (st.size > MaxEntrySize) {
                error = "[AssetBundle] Entry too large: " + path + " declares " + std::to_string(st.size) + " bytes";
                return false;
            }
            // Counts the declared size of each entry, including those skipped further down, so the
            // limit applies to the archive as a whole.
            total += st.size;
            if (total > MaxTotalSize) {
                error = "[AssetBundle] Archive too large: more than " + std::to_string(MaxTotalSize) + " bytes unpacked";
                return false;
            }
            // The name check has refused empty names, so back() is valid here.
            if (path.back() == '/') {
                continue; // a folder
            }
            if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
                error = "[AssetBundle] Encrypted entry: " + path;
                return false;
            }
            if ((st.valid & ZIP_STAT_COMP_METHOD) && !zip_compression_method_supported(st.comp_method, 0)) {
                error = "[AssetBundle] Unsupported compression in entry: " + path;
                return false;
            }
            const std::filesystem::path file(path);
            // "Cars/Red.PNG" becomes a texture named "Red"; the folder plays no part in the
            // asset's name.
            const AssetType type = TypeOfExtension(file.extension().string());
            const std::string assetName = file.stem().string();
            if (type == AssetType::Any || assetName.empty()) {
                continue; // not an asset we load
            }
            // The key is the lower-cased name with the type. "a/Wheel.png" and "b/wheel.jpg" clash
            // and refuse the archive, while "Wheel.glb" beside "Wheel.png" is fine.
            if (!seen.insert({ engine::StringUtil::ToLowerAscii(assetName), static_cast<int>(type) }).second) {
                error = "[AssetBundle] Two entries give the asset " + assetName + ": " + path;
                return false;
            }
            // The index is kept because Read opens entries by position, not by name.
            entries.push_back({ assetName, path, type, static_cast<uint64_t>(i), st.size });
        }
        return true;
    }

    std::mutex mutex_;
    std::shared_ptr<const std::vector<uint8_t>> bytes_;
    zip_t* zip_ { nullptr };
};

// What the worker's open found: the loads asked of a request before its open
// was done read it on the worker, after the open and before the main thread has
// seen the bundle.
struct AssetBundleCreateRequest::Opened {
    std::shared_ptr<AssetBundle::Archive> archive;
    std::vector<AssetBundle::Entry> entries;
};

namespace {

// An asset read and made on the worker, before the main thread takes it.
struct MadeAsset {
    LoadedAsset asset;
    std::string error;
    std::vector<std::string> warnings;
};

// Worker half of an asset load: read the entry, then import or decode it.
MadeAsset MakeAsset(AssetBundle::Archive& archive, const AssetBundle::Entry& entry)
{
    MadeAsset made;
    // A failed read skips the import, leaving the asset empty and the reason in `error`.
    if (auto bytes = archive.Read(entry, made.error)) {
        if (entry.type == AssetType::Model) {
            auto result = GltfImporter::Import(bytes->Span(), entry.assetName);
            made.asset.model = std::move(result.model);
            made.error = std::move(result.error);
            // Kept even when the import fails, so FinishLoad can log them ahead of the error.
            made.warnings = std::move(result.warnings);
        } else {
            made.asset.texture = TextureImporter::Decode(bytes->Span(), entry.assetName, made.error);
        }
    }
    return made;
}

// Main-thread half: report, cache in the bundle while it is loaded, answer.
void FinishLoad(World& world, const std::shared_ptr<AssetBundleRequest>& request, AssetBundle& bundle, MadeAsset made,
                const std::pair<std::string, int>& key, std::map<std::pair<std::string, int>, LoadedAsset>& cache)
{
    for (auto& w : made.warnings) {
        world.GetLog().Write(LogLevel::Warning, w);
    }
    if (!made.asset) {
        LogError(world, made.error);
        // A failed load is completed too, with an empty asset, so that a caller waiting on the
        // request is not left waiting.
        request->Complete();
        return;
    }
    // An asset that arrives after Unload is handed out but not cached.
    bool raced = false;
    if (bundle.IsLoaded()) {
        // Two loads of one asset can both miss the cache before either finishes. The first to
        // arrive is stored; the second gives up its own copy and hands out the stored one, so
        // callers share a single object.
        auto [it, inserted] = cache.emplace(key, made.asset);
        if (!inserted) {
            made.asset = it->second; // a second load of the same asset raced this one
            raced = true;
        }
    }
    // The texture of a raced load was already noted when the first load finished.
    if (made.asset.texture && !raced) {
        AssetBundleManager::Of(world).NoteTexture(made.asset.texture);
    }
    // Set before Complete, so the asset is in place when the request reports it is done.
    request->asset = std::move(made.asset);
    request->Complete();
}

// Answers with a request that is already complete and has no bundle, so callers can wait on it
// like any other.
std::shared_ptr<AssetBundleCreateRequest> Refused(const std::string& line)
{
    Log::Error(line);
    auto request = std::make_shared<AssetBundleCreateRequest>();
    request->Complete();
    return request;
}

// Main-thread end of an open: register the bundle, or report the refusal.
void OpenArchive(World& world, const std::shared_ptr<AssetBundleCreateRequest>& request, std::shared_ptr<AssetBundle::Archive> archive,
                 std::vector<AssetBundle::Entry> entries, std::string name, const std::string& error)
{
    if (!archive) {
        LogError(world, error);
        return;
    }
    // An unnamed bundle takes the name of its model when there is exactly one. With none or
    // several the name stays empty, and the duplicate check below is skipped.
    if (name.empty()) {
        const AssetBundle::Entry* model = nullptr;
        int models = 0;
        for (auto& e : entries) {
            if (e.type == AssetType::Model) {
                model = &e;
                ++models;
            }
        }
        if (models == 1) {
            name = model->assetName;
        }
    }
    auto& manager = AssetBundleManager::Of(world);
    // Checked when the open finishes, not when it is asked for: of two opens queued under one
    // name, the later to finish is refused.
    if (!name.empty() && manager.Find(name)) {
        LogError(world, "[AssetBundle] A bundle named " + name + " is already loaded");
        return;
    }
    auto bundle = std::make_shared<AssetBundle>(std::move(name), std::move(archive), std::move(entries));
    manager.Add(bundle);
    request->bundle = std::move(bundle);
}

void FinishOpen(World& world, const std::shared_ptr<AssetBundleCreateRequest>& request, std::shared_ptr<AssetBundle::Archive> archive,
                std::vector<AssetBundle::Entry> entries, std::string name, const std::string& error)
{
    // OpenArchive can return early; keeping the two steps below out of it means every outcome
    // completes the request.
    OpenArchive(world, request, std::move(archive), std::move(entries), std::move(name), error);
    // Loads queued during the open hold their own reference to these results, so they can still
    // read after this reset.
    request->opened.reset();
    request->Complete();
}

}

AssetBundle::AssetBundle(std::string name, std::shared_ptr<Archive> archive, std::vector<Entry> entries)
    : name_(std::move(name))
    , archive_(std::move(archive))
    , entries_(std::move(entries))
{
}

AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromMemoryAsync(std::vector<uint8_t> bytes, std::string name)
{
    World* world = World::Current();
    if (!world) {
        return Refused("[AssetBundle] No world to load into");
    }
    auto request = std::make_shared<AssetBundleCreateRequest>();
    // Created before the job is queued, so LoadAssetAsync can be called on the returned request
    // straight away.
    request->opened = std::make_shared<AssetBundleCreateRequest::Opened>();
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    // The job captures `opened` itself instead of reading it through the request, because the main
    // thread resets that field in FinishOpen.
    AssetBundleManager::Of(*world).RunOnWorker([world, request, opened = request->opened, shared, name = std::move(name)]() mutable -> std::function<void()> {
        std::vector<Entry> entries;
        std::string error;
        auto archive = Archive::Open(std::move(shared), entries, error);
        *opened = { archive, entries };
        return [world, request, archive = std::move(archive), entries = std::move(entries), name = std::move(name), error]() mutable {
            FinishOpen(*world, request, std::move(archive), std::move(entries), std::move(name), error);
        };
    });
    return request;
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::filesystem::path& path)
{
    World* world = World::Current();
    if (!world) {
        return Refused("[AssetBundle] No world to load into");
    }
    auto request = std::make_shared<AssetBundleCreateRequest>();
    request->opened = std::make_shared<AssetBundleCreateRequest::Opened>();
    AssetBundleManager::Of(*world).RunOnWorker([world, request, opened = request->opened, path]() -> std::function<void()> {
        std::vector<Entry> entries;
        std::string error;
        std::shared_ptr<Archive> archive;
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        if (ec) {
            error = "[AssetBundle] Cannot read " + path.string() + ": " + ec.message();
        } else if (size > MaxArchiveSize) {
            // Refused by size before any memory is set aside for the file.
            error = "[AssetBundle] Archive too large: " + path.string();
        } else {
            auto bytes = std::make_shared<std::vector<uint8_t>>(static_cast<size_t>(size));
            std::ifstream in(path, std::ios::binary);
            // Also fails when the file has become shorter since its size was taken. An empty file
            // passes and is then refused by Archive::Open.
            if (!in || !in.read(reinterpret_cast<char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()))) {
                error = "[AssetBundle] Cannot read " + path.string();
            } else {
                archive = Archive::Open(std::move(bytes), entries, error);
            }
        }
        *opened = { archive, entries };
        // The bundle is named after the file with its extension, so "cars/red.zip" is found as
        // "red.zip".
        return [world, request, archive = std::move(archive), entries = std::move(entries), name = path.filename().string(), error]() mutable {
            FinishOpen(*world, request, std::move(archive), std::move(entries), std::move(name), error);
        };
    });
    return request;
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles()
{
    World* world = World::Current();
    // Without a current world this answers with an empty list; the three calls below likewise give
    // null or zero.
    return world ? AssetBundleManager::Of(*world).Loaded() : std::vector<std::shared_ptr<AssetBundle>> {};
}

std::shared_ptr<AssetBundle> AssetBundle::GetLoadedAssetBundle(std::string_view name)
{
    World* world = World::Current();
    return world ? AssetBundleManager::Of(*world).Find(name) : nullptr;
}

int AssetBundle::UnloadUnusedAssets()
{
    World* world = World::Current();
    return world ? AssetBundleManager::Of(*world).UnloadUnusedAssets() : 0;
}

int AssetBundle::LoadedTextureCount()
{
    World* world = World::Current();
    return world ? AssetBundleManager::Of(*world).LiveTextureCount() : 0;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const
{
    std::vector<std::string> names;
    for (auto& e : entries_) {
        // A model and a texture spelled alike are listed once. The comparison is exact here, so
        // "Wheel" and "wheel" would both appear.
        if (std::find(names.begin(), names.end(), e.assetName) == names.end()) {
            names.push_back(e.assetName);
        }
    }
    return names;
}

// The entry list outlives Unload, so this still answers for an unloaded bundle, though
// LoadAssetAsync then refuses.
bool AssetBundle::Contains(std::string_view assetName) const { return FindEntry(assetName, AssetType::Any) != nullptr; }

const AssetBundle::Entry* AssetBundle::FindEntry(std::string_view assetName, AssetType type) const { return FindEntry(entries_, assetName, type); }

const AssetBundle::Entry* AssetBundle::FindEntry(const std::vector<Entry>& entries, std::string_view assetName, AssetType type)
{
    // Names match without regard to letter case, as texture streaming asks
    // for the lower-cased name of a texture.
    const std::string wanted = engine::StringUtil::ToLowerAscii(assetName);
    // With AssetType::Any the first match in archive order wins, be it a model or a texture.
    for (auto& e : entries) {
        if (engine::StringUtil::ToLowerAscii(e.assetName) == wanted && (type == AssetType::Any || e.type == type)) {
            return &e;
        }
    }
    return nullptr;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(const std::string& assetName, AssetType type)
{
    auto request = std::make_shared<AssetBundleRequest>();
    World* world = World::Current();
    const Entry* entry = loaded_ ? FindEntry(assetName, type) : nullptr;
    if (!world || !entry) {
        Log::Error("[AssetBundle] No asset " + assetName + " in bundle " + name_ + (loaded_ ? "" : " (unloaded)"));
        request->Complete();
        return request;
    }
    // Built from the entry's own spelling and type, not from the request, so asking for "wheel"
    // and "Wheel" reaches the same cache slot.
    const auto key = std::make_pair(entry->assetName, static_cast<int>(entry->type));
    if (auto it = cache_.find(key); it != cache_.end()) {
        // Still answered through the queue, so callers see one behaviour.
        request->asset = it->second;
        world->Queue().Post([request] { request->Complete(); });
        return request;
    }
    auto self = shared_from_this();
    // The archive and entry are captured on their own, because Unload may empty `archive_` while
    // this job is still waiting or reading.
    AssetBundleManager::Of(*world).RunOnWorker([world, request, self, archive = archive_, entry = *entry, key]() mutable -> std::function<void()> {
        auto made = std::make_shared<MadeAsset>(MakeAsset(*archive, entry));
        // The bundle moves into the main-thread closure so that its last
        // reference never goes on this thread.
        return [world, request, self = std::move(self), made, key] { FinishLoad(*world, request, *self, std::move(*made), key, self->cache_); };
    });
    return request;
}

std::shared_ptr<AssetBundleRequest> AssetBundleCreateRequest::LoadAssetAsync(const std::string& assetName, AssetType type)
{
    World* world = World::Current();
    // Once the open is done the request just forwards to its bundle. If the open was refused there
    // is no bundle, and the load completes empty.
    if (isDone || !opened || !world) {
        if (bundle) {
            return bundle->LoadAssetAsync(assetName, type);
        }
        Log::Error("[AssetBundle] No asset " + assetName + ": its bundle is not open");
        auto request = std::make_shared<AssetBundleRequest>();
        request->Complete();
        return request;
    }
    auto request = std::make_shared<AssetBundleRequest>();
    // Holding the create request lets the closure reach the bundle, which does not exist yet when
    // this load is queued.
    AssetBundleManager::Of(*world).RunOnWorker([world, request, create = shared_from_this(), opened = opened, assetName, type]() mutable -> std::function<void()> {
        // The open ran just before on this thread; its main-thread end, which
        // makes the bundle, runs before this load's.
        std::optional<std::pair<std::string, int>> key;
        std::shared_ptr<MadeAsset> made;
        // A refused archive or an unknown name leaves both `key` and `made` unset; they are filled
        // in together, so a key implies a made asset.
        if (const auto* entry = opened->archive ? AssetBundle::FindEntry(opened->entries, assetName, type) : nullptr) {
            key = std::make_pair(entry->assetName, static_cast<int>(entry->type));
            made = std::make_shared<MadeAsset>(MakeAsset(*opened->archive, *entry));
        }
        opened.reset();
        return [world, request, create = std::move(create), made, key, assetName] {
            // A refused bundle's open has already said why; nothing more is logged.
            auto& bundle = create->bundle;
            // The archive opened but holds no such asset, which nothing has reported so far.
            if (bundle && !key) {
                LogError(*world, "[AssetBundle] No asset " + assetName + " in bundle " + bundle->Name());
            }
            if (!bundle || !key) {
                request->Complete();
                return;
            }
            // If the bundle was unloaded in the meantime, FinishLoad still hands the asset out but
            // does not cache it.
            FinishLoad(*world, request, *bundle, std::move(*made), *key, bundle->cache_);
        };
    });
    return request;
}

void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    // A second Unload does nothing.
    if (!loaded_) {
        return;
    }
    // Cleared first, so loads that finish from here on see an unloaded bundle and leave the cache
    // empty.
    loaded_ = false;
    auto self = shared_from_this(); // Remove may drop the registry's reference
    if (World* world = World::Current()) {
        AssetBundleManager::Of(*world).Remove(*this);
    }
    // Assets are shared: the ones still held elsewhere stay valid either
    // way and go with their last holder.
    (void)unloadAllLoadedObjects;
    cache_.clear();
    // A car's archive holds tens of megabytes, whose freeing alone can take
    // a frame's share: the worker lets them go, after any job still reading.
    if (World* world = World::Current(); world && archive_) {
        // Moving the pointer gives the bundle's share of the archive to the job; jobs that are
        // still reading hold shares of their own.
        AssetBundleManager::Of(*world).RunOnWorker([archive = std::move(archive_)]() mutable -> std::function<void()> {
            archive.reset();
            return {};
        });
    }
    // Covers the case with no current world, where the archive is let go on this thread. After the
    // move above it is already null.
    archive_.reset();
}

int AssetBundle::ReleaseUnused()
{
    int released = 0;
    for (auto it = cache_.begin(); it != cache_.end();) {
        const auto& a = it->second;
        // A use count of 1 means the cache is the sole holder. The kind an entry does not have
        // counts as unused, so a texture entry is judged by its texture alone.
        const bool unused = (!a.model || a.model.use_count() == 1) && (!a.texture || a.texture.use_count() == 1);
        if (unused) {
            // erase returns the following element, so the loop moves on without a separate
            // increment.
            it = cache_.erase(it);
            ++released;
        } else {
            ++it;
        }
    }
    return released;
}

}
