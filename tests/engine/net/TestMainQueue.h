#pragma once

#include "engine/net/HttpClient.h"

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::testing {

// Stands in for the world's main-thread queue: the client's worker posts
// deliveries, and the test drains them on its own thread.
class TestMainQueue {
public:
    HttpClient::Poster Poster()
    {
        return [this](std::function<void()> task) {
            std::lock_guard lock(mutex_);
            tasks_.push_back(std::move(task));
        };
    }

    size_t Drain()
    {
        std::vector<std::function<void()>> batch;
        {
            std::lock_guard lock(mutex_);
            batch.swap(tasks_);
        }
        for (auto& task : batch) {
            task();
        }
        return batch.size();
    }

    size_t Pending()
    {
        std::lock_guard lock(mutex_);
        return tasks_.size();
    }

    // Drains until `done` holds or the bound passes; the bound only keeps a broken
    // run from hanging. Returns whether `done` held.
    bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        for (;;) {
            Drain();
            if (done()) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

private:
    std::mutex mutex_;
    std::vector<std::function<void()>> tasks_;
};

}
