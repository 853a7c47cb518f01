/*
 * Keeps a world's loaded bundles in a list and runs their slow work on one worker thread.
 * RunOnWorker queues a job under the mutex and wakes WorkerLoop, which runs it and posts the
 * closure it returns to the world's queue. The bundle and texture lists have no lock, so they must
 * stay on the main thread.
 */
#include "engine/assets/AssetBundleManager.h"

#include "engine/assets/AssetBundle.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

AssetBundleManager::AssetBundleManager(World& world)
    : world_(world)
    , worker_([this] { WorkerLoop(); })
{
}

AssetBundleManager::~AssetBundleManager()
{
    {
        // Queued jobs are dropped, but one already running finishes and may still post its
        // closure, so the world's queue must outlive the join below.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    wake_.notify_all();
    worker_.join();
}

AssetBundleManager& AssetBundleManager::Of(World& world) { return world.Service<AssetBundleManager>(world); }

std::shared_ptr<AssetBundle> AssetBundleManager::Find(std::string_view name) const
{
    for (auto& b : loaded_) {
        if (b->Name() == name) {
            return b;
        }
    }
    return nullptr;
}

void AssetBundleManager::Add(std::shared_ptr<AssetBundle> bundle) { loaded_.push_back(std::move(bundle)); }

void AssetBundleManager::Remove(const AssetBundle& bundle)
{
    std::erase_if(loaded_, [&](const std::shared_ptr<AssetBundle>& b) { return b.get() == &bundle; });
}

int AssetBundleManager::UnloadUnusedAssets()
{
    int released = 0;
    for (auto& b : loaded_) {
        released += b->ReleaseUnused();
    }
    return released;
}

int AssetBundleManager::LiveTextureCount()
{
    // Textures are held weakly, so expired entries must go before the size means anything.
    std::erase_if(textures_, [](const auto& t) { return t.expired(); });
    return static_cast<int>(textures_.size());
}

void AssetBundleManager::NoteTexture(const std::shared_ptr<Texture2D>& texture)
{
    std::erase_if(textures_, [](const auto& t) { return t.expired(); });
    textures_.push_back(texture);
}

void AssetBundleManager::RunOnWorker(std::function<std::function<void()>()> job)
{
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void AssetBundleManager::WorkerLoop()
{
    for (;;) {
        std::function<std::function<void()>()> job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) {
                return;
            }
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs outside the lock, so RunOnWorker never waits for a job to finish. An empty closure
        // posts nothing.
        if (auto done = job()) {
            world_.Queue().Post(std::move(done));
        }
    }
}

}
