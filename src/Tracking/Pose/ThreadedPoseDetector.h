#pragma once

#include "Tracking/Pose/PoseDetector.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Pose {

// A detector whose results come from a worker thread at the times the
// derived class names: the base owns the thread, the pause and the stop.
class ThreadedPoseDetector : public PoseDetector {
public:
    ~ThreadedPoseDetector() override;

    bool Start(ResultCallback callback) override;
    void Stop() override;
    void SetPaused(bool paused) override { paused_ = paused; }
    bool IsRunning() const override { return running_; }

protected:
    // The next result and the time after start it is due at; none ends the run.
    struct Due {
        std::chrono::milliseconds at;
        PoseLandmarkerResult result;
    };
    virtual std::optional<Due> Next() = 0;
    // Called on Start, on the calling thread: false refuses to run.
    virtual bool Prepare() { return true; }

private:
    void Run();

    ResultCallback callback_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ { false };
    std::atomic<bool> paused_ { false };
    std::atomic<bool> running_ { false };
};

}
