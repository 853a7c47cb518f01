#pragma once

#include "engine/testing/TestDriver.h"

#include <chrono>
#include <functional>
#include <thread>

namespace engine::testing {

// Steps frames until `done` holds. Bundle work runs on a worker thread, so
// frames alone do not bound it: each frame also yields a little wall time,
// up to a generous limit that only a hung load reaches.
inline bool StepUntilLoaded(TestDriver& driver, const std::function<bool()>& done)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) {
            return false;
        }
        driver.Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}
