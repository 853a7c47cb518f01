#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

// Worker threads hand results to the main thread through this queue; the
// frame loop drains it at the start of each frame.
class MainThreadQueue {
public:
    void Post(std::function<void()> task)
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }

    // Runs what was posted before the call; tasks posted while draining wait for the next drain.
    void Drain()
    {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(tasks_);
        }
        for (auto& task : batch) {
            task();
        }
    }

    bool IsEmpty() const
    {
        std::lock_guard lock(mutex_);
        return tasks_.empty();
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}
