#pragma once

#include "engine/core/Runtime.h"
#include "engine/core/World.h"

#include <chrono>
#include <filesystem>
#include <functional>

namespace engine {

// A world stepped with a fixed delta, so every timed behaviour in a test is
// exact and repeatable. It owns a fresh data folder (removed afterwards), a
// fake local clock, and scripted touches and keys.
class TestDriver {
public:
    explicit TestDriver(float deltaSeconds = 0.02f);
    ~TestDriver();

    World world;
    Runtime runtime { world };

    // Frames.
    void Step(int frames = 1);
    void StepSeconds(float seconds);
    // Steps until the predicate holds; false when it did not within maxFrames.
    bool StepUntil(const std::function<bool()>& predicate, int maxFrames = 1000);
    // The same, a little apart on the wall clock so that worker threads (asset loads,
    // HTTP) can deliver; false when it did not hold within `limit`.
    bool StepUntilWithin(const std::function<bool()>& predicate, std::chrono::milliseconds limit);
    float delta;

    // Input, applied at the start of the next frame.
    void TouchDown(int fingerId, Vec2 position) { world.GetInput().QueueTouchDown(fingerId, position); }
    void TouchMove(int fingerId, Vec2 position) { world.GetInput().QueueTouchMove(fingerId, position); }
    void TouchUp(int fingerId, Vec2 position) { world.GetInput().QueueTouchUp(fingerId, position); }
    // Down on one frame, up on the next.
    void Tap(Vec2 position, int fingerId = 0);
    void PressKey(Key key);

    // Runs `call` in each frame's rendering phase from now on, in place of
    // a renderer (one at a time: a second call replaces the first).
    void OnRender(std::function<void()> call);

    // The fake local clock starts at 2026-01-01T12:00:00Z.
    Clock& clock() { return world.GetClock(); }
    const std::filesystem::path& DataFolder() const { return dataFolder_; }

private:
    std::filesystem::path dataFolder_;
};

}
