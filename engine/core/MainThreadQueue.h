#pragma once

#include <chrono>
#include <condition_variable>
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
        {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        }
        posted_.notify_all();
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

    // Sleeps until something is posted or `timeout` has passed, so that a
    // main thread with nothing to do until a worker answers leaves its core to
    // that worker; true when a task waits to be drained.
    bool WaitForTask(std::chrono::steady_clock::duration timeout)
    {
        std::unique_lock lock(mutex_);
        return posted_.wait_for(lock, timeout, [&] { return !tasks_.empty(); });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable posted_;
    std::vector<std::function<void()>> tasks_;
};

}
