#pragma once

#include <coroutine>
#include <cstdint>
#include <climits>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class Component;
class World;
class RoutineScheduler;
struct RoutineEntry;

// Waits a routine can `co_await`:
//   co_await NextFrame{};            resumes at the next frame's routine pass
//   co_await EndOfFrame{};           after rendering, this frame (or the next when already there)
//   co_await Seconds{0.3f};          scaled time
//   co_await RealSeconds{0.3f};      unscaled time
//   Until ready { [&] { return done; } };
//   co_await ready;                  a named Until (see the warning below)
//   co_await OtherRoutine();         starts it as a child and waits for its end
//   co_await handle;                 waits for an already running routine
// Every wait but EndOfFrame lasts at least until the next frame.
struct NextFrame { };
struct EndOfFrame { };
struct Seconds {
    float seconds;
};
struct RealSeconds {
    float seconds;
};
struct Until {
    std::function<bool()> predicate;
};

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until, Routine, Ready };

class RoutineHandle;

// The one owning coroutine type. Move-only; made by calling a coroutine
// function and handed to Component::StartRoutine, which takes it over.
// Dropping one that was never started is a bug that debug builds abort on.
class [[nodiscard]] Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct WaitAwaiter {
        promise_type& promise;
        bool await_ready() const noexcept { return false; }
        void await_suspend(Handle) const noexcept { }
        void await_resume() const noexcept { }
    };

    struct ChildAwaiter {
        promise_type& promise;
        Handle child;
        bool await_ready() const noexcept { return !child; }
        bool await_suspend(Handle) noexcept;
        void await_resume() const noexcept { }
    };

    struct HandleAwaiter {
        promise_type& promise;
        uint64_t target;
        bool await_ready() const noexcept;
        void await_suspend(Handle) noexcept;
        void await_resume() const noexcept { }
    };

    struct promise_type {
        RoutineEntry* entry { nullptr };

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept { }
        void unhandled_exception() noexcept;

        WaitAwaiter await_transform(NextFrame);
        WaitAwaiter await_transform(EndOfFrame);
        WaitAwaiter await_transform(Seconds);
        WaitAwaiter await_transform(RealSeconds);
        // WARNING: g++ 12 destroys the temporaries of a co_await expression
        // twice, so a lambda made inside `co_await Until{...}` would release
        // what it captured twice. An Until must be a named object; the
        // temporary form does not compile.
        WaitAwaiter await_transform(Until& until);
        WaitAwaiter await_transform(Until&& until) = delete;
        ChildAwaiter await_transform(Routine&& child);
        HandleAwaiter await_transform(const RoutineHandle& other);
    };

    Routine() = default;
    Routine(Routine&& other) noexcept
        : handle_(std::exchange(other.handle_, {}))
    {
    }
    Routine& operator=(Routine&& other) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool IsValid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over to the scheduler (or destroys it, when refused).
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h)
        : handle_(h)
    {
    }
    Handle handle_;
};

// Names a started routine: to stop it, test it, or wait on it. Holds no
// ownership; it reads as not running once the routine ended or was stopped.
class RoutineHandle {
public:
    RoutineHandle() = default;
    RoutineHandle(World* world, uint64_t id)
        : world_(world)
        , id_(id)
    {
    }
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }
    uint64_t Id() const { return id_; }
    void Reset() { id_ = 0; }

private:
    World* world_ { nullptr };
    uint64_t id_ { 0 };
};

struct RoutineEntry {
    uint64_t id { 0 };
    Routine::Handle handle;
    Component* owner { nullptr };
    WaitKind wait { WaitKind::None };
    int64_t resumeAt { 0 };
    uint64_t frameIssued { 0 };
    std::function<bool()> predicate;
    uint64_t waitingOn { 0 };
    // The routine this one started with `co_await Child()`; it stops with its parent.
    uint64_t childId { 0 };
    bool running { false };
    bool stopRequested { false };
    bool dead { false };
};

// Runs the routines of one world. Components start and stop them; the frame
// loop calls RunFramePass after the frame steps and RunEndOfFramePass after
// rendering.
class RoutineScheduler {
public:
    explicit RoutineScheduler(World& world)
        : world_(world)
    {
    }
    ~RoutineScheduler();

    RoutineHandle Start(Component* owner, Routine routine);
    void Stop(uint64_t id);
    void StopAll(const Component* owner);
    bool IsRunning(uint64_t id) const;
    size_t Count() const { return live_; }

    void RunFramePass();
    void RunEndOfFramePass();

    // Used by the awaiters.
    void SetWait(RoutineEntry& e, WaitKind kind, int64_t resumeAt = 0);
    bool StartChild(RoutineEntry& parent, Routine::Handle child);
    void WaitOn(RoutineEntry& waiter, uint64_t target);

private:
    RoutineEntry* Find(uint64_t id) const;
    RoutineEntry& Create(Component* owner, Routine::Handle h);
    void Resume(RoutineEntry& e);
    void Finish(RoutineEntry& e, bool completed);
    bool Ready(const RoutineEntry& e) const;
    void Compact();

    World& world_;
    std::vector<std::unique_ptr<RoutineEntry>> entries_;
    uint64_t nextId_ { 1 };
    size_t live_ { 0 };
    bool needsCompact_ { false };
    int passDepth_ { 0 };
    bool inEndOfFramePass_ { false };
    // What lets a frame skip the walk over routines that all sleep: the
    // earliest timed wake-ups, and whether any routine polls each frame or
    // waits for the end of the frame.
    int64_t earliestScaled_ { INT64_MAX };
    int64_t earliestReal_ { INT64_MAX };
    bool anyPolling_ { false };
    bool anyEndOfFrame_ { false };
    void RecomputeWakeups();
    void NoteWakeup(WaitKind kind, int64_t resumeAt);
};

}
