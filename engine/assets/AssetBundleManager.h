#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

class AssetBundle;
class Texture2D;
class World;

// The bundles of one world and the worker thread that opens, unpacks and
// decodes them. A world service, made on first use. Jobs run one at a
// time in the order they were asked for; each hands its result back to the
// main thread through the world's queue.
class AssetBundleManager {
public:
    explicit AssetBundleManager(World& world);
    ~AssetBundleManager();
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    // The world's manager, made and registered as a service when missing.
    static AssetBundleManager& Of(World& world);

    // Registry (main thread).
    const std::vector<std::shared_ptr<AssetBundle>>& Loaded() const { return loaded_; }
    std::shared_ptr<AssetBundle> Find(std::string_view name) const;
    void Add(std::shared_ptr<AssetBundle> bundle);
    void Remove(const AssetBundle& bundle);
    int UnloadUnusedAssets();
    // Textures decoded from this world's bundles that something still
    // holds (a bundle's cache, a material): what streaming and release
    // leave in memory.
    int LiveTextureCount();
    void NoteTexture(const std::shared_ptr<Texture2D>& texture);

    // Runs `job` on the worker; `job` returns the closure that the main
    // thread then runs at the start of a frame.
    void RunOnWorker(std::function<std::function<void()>()> job);
    World& GetWorld() const { return world_; }

private:
    void WorkerLoop();

    World& world_;
    std::vector<std::shared_ptr<AssetBundle>> loaded_;
    std::vector<std::weak_ptr<Texture2D>> textures_;

    // Worker.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<std::function<void()>()>> jobs_;
    bool stopping_ { false };
    std::thread worker_;
};

}
