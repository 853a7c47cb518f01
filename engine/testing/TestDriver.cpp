/*
 * Runs a world for tests, one fixed-delta frame at a time. The constructor isolates it with a
 * temporary data folder, a captured log and a fake clock, and the destructor deletes the folder.
 * The stepping methods differ only in their stop condition, since each advances through
 * runtime.Step. Input helpers queue events that a later step applies.
 */
#include "engine/testing/TestDriver.h"

#include <atomic>
#include <thread>
#include <chrono>
#include <unistd.h>

namespace engine {

namespace {
// The process id keeps parallel test processes apart and the counter keeps drivers within one
// process apart. create_directory returns false for a folder that already exists, so a leftover is
// skipped and the next number tried.
std::filesystem::path MakeTempFolder()
{
    static std::atomic<int> counter { 0 };
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        auto p = base / ("vordi-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::error_code ec;
        if (std::filesystem::create_directory(p, ec)) {
            return p;
        }
    }
}
}

namespace {
// A rendering-phase stand-in for tests.
struct RenderProbe {
    std::function<void()> call;
    void RenderFrame() { call(); }
};
}

void TestDriver::OnRender(std::function<void()> call)
{
    world.SetService(std::make_shared<RenderProbe>(RenderProbe { std::move(call) }));
}

TestDriver::TestDriver(float deltaSeconds)
    : delta(deltaSeconds)
    , dataFolder_(MakeTempFolder())
{
    world.MakeCurrent();
    world.GetLog().SetEchoToStderr(false);
    world.GetLog().SetCapture(true);
    world.SetDataFolder(dataFolder_);
    using namespace std::chrono;
    world.GetClock().SetFake(system_clock::time_point(seconds(1767268800))); // 2026-01-01T12:00:00Z
}

TestDriver::~TestDriver()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dataFolder_, ec);
}

void TestDriver::Step(int frames)
{
    for (int i = 0; i < frames; ++i) {
        runtime.Step(delta);
    }
}

void TestDriver::StepSeconds(float seconds)
{
    // Whole frames can overshoot the target: if each frame adds a delta of 0.02, then 0.05 seconds
    // takes three frames.
    int64_t target = world.GetTime().UnscaledTicks() + Time::ToTicks(seconds);
    while (world.GetTime().UnscaledTicks() < target) {
        runtime.Step(delta);
    }
}

bool TestDriver::StepUntil(const std::function<bool()>& predicate, int maxFrames)
{
    // The predicate reads this world's state, whichever world the test made current.
    World::Scope scope(world);
    // Tested before each step and once after the last, so maxFrames of 3 means at most three
    // frames and four calls, and a predicate that already holds steps nothing.
    for (int i = 0; i < maxFrames; ++i) {
        if (predicate()) {
            return true;
        }
        runtime.Step(delta);
    }
    return predicate();
}

bool TestDriver::StepUntilWithin(const std::function<bool()>& predicate, std::chrono::milliseconds limit)
{
    World::Scope scope(world);
    // The limit is real time, unrelated to the world's fake clock, and is looked at only between
    // frames, so a slow frame can run past it.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (predicate()) {
            return true;
        }
        runtime.Step(delta);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return predicate();
}

void TestDriver::Tap(Vec2 position, int fingerId)
{
    TouchDown(fingerId, position);
    Step();
    // The release is only queued here, so the caller must step once more before the world sees it.
    // PressKey ends the same way.
    TouchUp(fingerId, position);
}

void TestDriver::PressKey(Key key)
{
    world.GetInput().QueueKeyDown(key);
    Step();
    world.GetInput().QueueKeyUp(key);
}

}
