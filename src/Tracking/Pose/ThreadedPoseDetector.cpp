/*
 * Runs Next on a worker thread and delivers each result at its due time, counted from the start of
 * the run.
 */
#include "Tracking/Pose/ThreadedPoseDetector.h"

namespace Pose {

ThreadedPoseDetector::~ThreadedPoseDetector() { Stop(); }

bool ThreadedPoseDetector::Start(ResultCallback callback)
{
    // Joining the earlier run first lets the fields below be set without the lock.
    Stop();
    if (!Prepare()) {
        return false;
    }
    callback_ = std::move(callback);
    stopping_ = false;
    running_ = true;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void ThreadedPoseDetector::Stop()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) {
        thread_.join();
    }
    running_ = false;
}

void ThreadedPoseDetector::Run()
{
    const auto start = std::chrono::steady_clock::now();
    while (auto due = Next()) {
        std::unique_lock lock(mutex_);
        // True means a stop was asked for; reaching the due time gives false and delivers.
        if (wake_.wait_until(lock, start + due->at, [this] { return stopping_; })) {
            break;
        }
        lock.unlock();
        if (!paused_ && callback_) {
            due->result.timestampMs = due->at.count();
            callback_(due->result);
        }
    }
    running_ = false;
}

}
