#pragma once

#include "engine/assets/AssetBundleManager.h"
#include "engine/core/AsyncRequest.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <utility>

namespace engine {

// Work done on a world's worker thread (the one that opens bundles) so that
// the main thread never waits on the disk: reading, writing, renaming and
// checking stored files. A routine can `co_await` a named job; its result is
// filled in on the main thread, at the start of the frame after the work
// ended, and only then is the job done.
//
// WARNING: the work runs on another thread. It may touch files and its own
// captures only: no world state, no components, no logging.
template<typename T>
struct WorkerJob : AsyncRequest {
    T result {};
};

template<typename F>
std::shared_ptr<WorkerJob<std::invoke_result_t<F&>>> StartWorkerJob(World& world, F work)
{
    using T = std::invoke_result_t<F&>;
    auto job = std::make_shared<WorkerJob<T>>();
    AssetBundleManager::Of(world).RunOnWorker([job, work = std::move(work)]() mutable -> std::function<void()> {
        auto value = std::make_shared<T>(work());
        return [job, value] {
            job->result = std::move(*value);
            job->Complete();
        };
    });
    return job;
}

}
