#pragma once

#include "engine/core/AsyncRequest.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class AssetBundle;
class ModelAsset;
class Texture2D;
class World;

// What an asset of a bundle is, by the extension of its entry.
enum class AssetType { Any, Model, Texture };

// The result of LoadAssetAsync: a model prefab or a texture, or neither.
struct LoadedAsset {
    std::shared_ptr<ModelAsset> model;
    std::shared_ptr<Texture2D> texture;

    explicit operator bool() const { return model || texture; }
};

// Done once isDone (a routine awaits it); then `asset` holds what was loaded, or
// nothing when the name is unknown or the entry could not be read.
struct AssetBundleRequest : AsyncRequest {
    LoadedAsset asset;
};

// Done once isDone (a routine awaits it); then `bundle` is the opened archive, or
// null when it was refused (the reason is in the log).
struct AssetBundleCreateRequest : AsyncRequest, std::enable_shared_from_this<AssetBundleCreateRequest> {
    std::shared_ptr<AssetBundle> bundle;

    // Loads an asset of the bundle being opened, as the bundle's own
    // LoadAssetAsync would. Asked before the open is done, the worker loads
    // it straight after opening, without a trip to the main thread between;
    // the answer then comes in the frame the bundle does, or after it.
    // Nothing when the bundle is refused (its open logs why) or lacks the
    // asset (logged).
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& assetName, AssetType type = AssetType::Any);

    // Internal: what the worker's open found, for the loads asked before it was done.
    struct Opened;
    std::shared_ptr<Opened> opened;
};

// A model or texture bundle: a zip archive of `.glb` models and PNG or JPG
// textures. An asset is named after its entry's file name without the
// extension ("cars/Vordi_Aster_2025.glb" gives "Vordi_Aster_2025").
//
// Bundles come from outside, so opening one checks the whole directory
// before anything is read: entry count, declared sizes, and names (no "..",
// no absolute paths). A refused archive gives a log line starting
// "[AssetBundle] " and a null bundle.
//
// Opening, unpacking and decoding run on the loader's worker thread; the
// results reach the main thread through the world's queue, so a large
// archive never stalls a frame. Every call here is for the main thread.
//
// Loaded bundles are registered in the current world by name until Unload.
// The name is the file name for LoadFromFileAsync; from memory it is the
// given name, or else the asset name of the archive's only model.
class AssetBundle : public std::enable_shared_from_this<AssetBundle> {
public:
    // Limits on outside archives.
    static constexpr size_t MaxEntries = 4096;
    static constexpr uint64_t MaxEntrySize = 256ull << 20;
    static constexpr uint64_t MaxTotalSize = 512ull << 20;
    static constexpr uint64_t MaxArchiveSize = 512ull << 20;

    struct Entry {
        std::string assetName;
        std::string path; // entry name inside the archive
        AssetType type { AssetType::Any };
        uint64_t index { 0 };
        uint64_t size { 0 }; // declared uncompressed size
    };

    // Opening.
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromMemoryAsync(std::vector<uint8_t> bytes, std::string name = {});
    static std::shared_ptr<AssetBundleCreateRequest> LoadFromFileAsync(const std::filesystem::path& path);

    // Registry of the current world.
    static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
    // The loaded bundle of that name, or null.
    static std::shared_ptr<AssetBundle> GetLoadedAssetBundle(std::string_view name);
    // Drops every cached asset of the loaded bundles that nothing else
    // holds any more; returns how many were released.
    static int UnloadUnusedAssets();
    // Textures decoded from the current world's bundles that something
    // still holds.
    static int LoadedTextureCount();

    // Contents.
    const std::string& Name() const { return name_; }
    // Asset names in archive order, each once.
    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(std::string_view assetName) const;

    // Loads a model prefab or a texture; the name matches whatever its
    // letter case. Loading the same asset again gives the same object while
    // the bundle keeps it cached.
    std::shared_ptr<AssetBundleRequest> LoadAssetAsync(const std::string& assetName, AssetType type = AssetType::Any);

    // Removes the bundle from the registry, closes the archive and drops
    // the cached assets. Assets are shared, so those that something still
    // holds (an instantiated model's meshes, a material's texture) stay
    // valid whatever `unloadAllLoadedObjects` says and go with their last
    // holder; an asset still loading arrives but is not cached.
    void Unload(bool unloadAllLoadedObjects);
    bool IsLoaded() const { return loaded_; }

    // Internal: the archive reader shared with worker jobs.
    class Archive;
    // Internal: the entry of that asset among `entries`, or null.
    static const Entry* FindEntry(const std::vector<Entry>& entries, std::string_view assetName, AssetType type);
    AssetBundle(std::string name, std::shared_ptr<Archive> archive, std::vector<Entry> entries);
    ~AssetBundle();

private:
    friend class AssetBundleManager;
    friend struct AssetBundleCreateRequest;

    const Entry* FindEntry(std::string_view assetName, AssetType type) const;
    int ReleaseUnused();

    std::string name_;
    std::shared_ptr<Archive> archive_;
    std::vector<Entry> entries_;
    // Loaded assets by (name, type); the cache holds one reference of each.
    std::map<std::pair<std::string, int>, LoadedAsset> cache_;
    bool loaded_ { true };
};

}
