#pragma once

#include <any>
#include <concepts>
#include <climits>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class Component;
class World;
class RoutineScheduler;
struct RoutineEntry;

namespace detail {
// Debug builds abort on a routine dropped while suspended (it was never started or stopped).
void DropUnstartedRoutine(std::coroutine_handle<> handle, bool done);
}

// Waits a routine can `co_await`:
//   co_await NextFrame{};            resumes at the next frame's routine pass
//   co_await EndOfFrame{};           after rendering, this frame (or the next when already there)
//   co_await Seconds{0.3f};          scaled time
//   co_await RealSeconds{0.3f};      unscaled time
//   Until ready { [&] { return done; } };
//   co_await ready;                  a named Until (see the warning below); reusable
//   co_await OtherRoutine();         starts it as a child and waits for its end
//   int n = co_await Counting();     a child that returns a value (a RoutineOf<int>)
//   co_await handle;                 waits for an already running routine
//   co_await source;                 anything that says when it is done (an HTTP
//                                    request, a bundle request, a scene load, the
//                                    next raise of an event): see `Waitable` below
// The timed and polled waits last at least until the next frame. A source that
// is done already goes on at once; one that completes later wakes its routine
// at the next routine pass (that frame's, when it has not run yet).
//
// Every wait uses the world of the routine's owner, whichever world is current
// when the routine runs: the awaiters reach it through their routine's entry.
struct NextFrame { };
struct EndOfFrame { };
struct Seconds {
    float seconds;
};
struct RealSeconds {
    float seconds;
};
// The predicate stays in the Until: the routine reads it where it is, so the
// same named Until can be awaited again.
struct Until {
    std::function<bool()> predicate;
};

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until, Routine, Ready, Source };

class RoutineHandle;
class RoutineScheduler;
template<typename T> class BasicRoutine;

// What wakes a routine that waits on a source. Copyable, main thread only;
// calling it after the routine ended or its world went does nothing.
class RoutineWaker {
public:
    RoutineWaker() = default;
    RoutineWaker(std::weak_ptr<RoutineScheduler*> scheduler, uint64_t id)
        : scheduler_(std::move(scheduler))
        , id_(id)
    {
    }
    // Stores the source's result (read by the awaiting expression) and wakes the routine.
    void operator()(std::any result = {}) const;

private:
    std::weak_ptr<RoutineScheduler*> scheduler_;
    uint64_t id_ { 0 };
};

// A source a routine can wait on without polling. `MakeWait(x)`, found by
// argument-dependent lookup next to the type of `x`, gives a Waitable:
//   Type               what `co_await x` gives (void, or a value type)
//   IsReady()          done already: the routine goes on at once
//   Result()           the Type's value, in a std::any, when ready at once
//   OnReady(waker)     calls the waker once, on the main thread, when done,
//                      handing it the value
template<typename W>
concept Waitable = requires(W w, RoutineWaker waker) {
    typename W::Type;
    { w.IsReady() } -> std::convertible_to<bool>;
    { w.Result() } -> std::same_as<std::any>;
    w.OnReady(waker);
};

template<typename S>
concept HasWait = requires(S& s) {
    { MakeWait(s) } -> Waitable;
};

namespace detail {

// State shared by every routine's promise, whatever it returns.
struct RoutinePromiseBase {
    RoutineEntry* entry { nullptr };
    RoutineScheduler* scheduler { nullptr };

    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void unhandled_exception() noexcept;

    // NOTE: every awaiter here holds only references, so it stays trivially
    // destructible: see the warning on Until.
    struct WaitAwaiter {
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<>) const noexcept { }
        void await_resume() const noexcept { }
    };

    struct HandleAwaiter {
        RoutinePromiseBase& promise;
        const RoutineHandle& target;
        bool await_ready() const noexcept;
        void await_suspend(std::coroutine_handle<>) noexcept;
        void await_resume() const noexcept { }
    };

    // A child routine or a source: when not ready at once, the routine sleeps
    // until woken; the value, if any, comes from the routine's entry.
    template<typename T>
    struct ResultAwaiter {
        RoutinePromiseBase& promise;
        bool suspend;
        bool await_ready() const noexcept { return !suspend; }
        void await_suspend(std::coroutine_handle<>) const noexcept { }
        T await_resume() const { return promise.template TakeResult<T>(); }
    };

    WaitAwaiter await_transform(NextFrame);
    WaitAwaiter await_transform(EndOfFrame);
    WaitAwaiter await_transform(Seconds);
    WaitAwaiter await_transform(RealSeconds);
    // WARNING: g++ 12 destroys the temporaries of a co_await expression
    // twice, so a lambda made inside `co_await Until{...}` would release
    // what it captured twice. An Until must be a named object; the
    // temporary form does not compile. The same holds for every source
    // held by a shared pointer: await a named request, not a call's result.
    WaitAwaiter await_transform(Until& until);
    WaitAwaiter await_transform(Until&& until) = delete;
    HandleAwaiter await_transform(const RoutineHandle& other) { return { *this, other }; }

    template<typename T>
    ResultAwaiter<T> await_transform(BasicRoutine<T>&& child);

    template<typename S>
        requires HasWait<S>
    ResultAwaiter<typename decltype(MakeWait(std::declval<S&>()))::Type> await_transform(S& source)
    {
        auto wait = MakeWait(source);
        using T = typename decltype(wait)::Type;
        if (wait.IsReady()) {
            if constexpr (!std::is_void_v<T>) {
                StoreResult(wait.Result());
            }
            return { *this, false };
        }
        wait.OnReady(SleepUntilWoken());
        return { *this, true };
    }
    template<typename S>
        requires HasWait<S>
    void await_transform(S&& source) = delete;

    // Used by the awaiters.
    RoutineWaker SleepUntilWoken();
    bool StartChild(std::coroutine_handle<> child, RoutinePromiseBase& childPromise);
    void StoreResult(std::any value);
    std::any& ResultSlot();
    template<typename T>
    T TakeResult()
    {
        if constexpr (!std::is_void_v<T>) {
            auto& slot = ResultSlot();
            T value = std::any_cast<T>(std::move(slot));
            slot.reset();
            return value;
        }
    }
};

template<typename T>
struct RoutinePromise : RoutinePromiseBase {
    BasicRoutine<T> get_return_object();
    template<typename V>
    void return_value(V&& value)
    {
        // The value goes to whoever awaits this routine as a child.
        if (resultSink) {
            *resultSink = std::any(T(std::forward<V>(value)));
        }
    }
    std::any* resultSink { nullptr };
};

template<>
struct RoutinePromise<void> : RoutinePromiseBase {
    BasicRoutine<void> get_return_object();
    void return_void() noexcept { }
    std::any* resultSink { nullptr };
};

}

// The one owning coroutine type. Move-only; made by calling a coroutine
// function and handed to Component::StartRoutine, which takes it over.
// Dropping one that was never started is a bug that debug builds abort on.
// `Routine` returns nothing; `RoutineOf<T>` gives its caller a T when awaited
// as a child (started on its own, the value is dropped).
template<typename T>
class [[nodiscard]] BasicRoutine {
public:
    using promise_type = detail::RoutinePromise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    BasicRoutine() = default;
    BasicRoutine(BasicRoutine&& other) noexcept
        : handle_(std::exchange(other.handle_, {}))
    {
    }
    BasicRoutine& operator=(BasicRoutine&& other) noexcept
    {
        if (this != &other) {
            if (handle_) {
                handle_.destroy();
            }
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    BasicRoutine(const BasicRoutine&) = delete;
    BasicRoutine& operator=(const BasicRoutine&) = delete;
    ~BasicRoutine()
    {
        if (handle_) {
            detail::DropUnstartedRoutine(handle_, handle_.done());
        }
    }

    bool IsValid() const { return static_cast<bool>(handle_); }
    // Hands the coroutine over to the scheduler (or destroys it, when refused).
    Handle Release() { return std::exchange(handle_, {}); }

private:
    friend struct detail::RoutinePromise<T>;
    explicit BasicRoutine(Handle h)
        : handle_(h)
    {
    }
    Handle handle_;
};

using Routine = BasicRoutine<void>;
template<typename T>
using RoutineOf = BasicRoutine<T>;

namespace detail {
template<typename T>
BasicRoutine<T> RoutinePromise<T>::get_return_object() { return BasicRoutine<T>(BasicRoutine<T>::Handle::from_promise(*this)); }
inline BasicRoutine<void> RoutinePromise<void>::get_return_object() { return BasicRoutine<void>(BasicRoutine<void>::Handle::from_promise(*this)); }

template<typename T>
RoutinePromiseBase::ResultAwaiter<T> RoutinePromiseBase::await_transform(BasicRoutine<T>&& child)
{
    auto h = child.Release();
    if (!h) {
        if constexpr (!std::is_void_v<T>) {
            StoreResult(std::any(T {}));
        }
        return { *this, false };
    }
    h.promise().resultSink = &ResultSlot();
    return { *this, StartChild(h, h.promise()) };
}
}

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
    World* GetWorld() const { return world_; }
    void Reset() { id_ = 0; }

private:
    World* world_ { nullptr };
    uint64_t id_ { 0 };
};

struct RoutineEntry {
    uint64_t id { 0 };
    std::coroutine_handle<> handle;
    detail::RoutinePromiseBase* promise { nullptr };
    Component* owner { nullptr };
    WaitKind wait { WaitKind::None };
    int64_t resumeAt { 0 };
    uint64_t frameIssued { 0 };
    // The named Until being awaited; it lives in the routine's own frame.
    const Until* until { nullptr };
    // A routine of another world being awaited (polled, as it cannot wake this one).
    RoutineHandle foreign;
    uint64_t waitingOn { 0 };
    // The routine this one started with `co_await Child()`; it stops with its parent.
    uint64_t childId { 0 };
    // What the awaited child or source gave.
    std::any result;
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
        , self_(std::make_shared<RoutineScheduler*>(this))
    {
    }
    ~RoutineScheduler();

    template<typename T>
    RoutineHandle Start(Component* owner, BasicRoutine<T> routine)
    {
        auto h = routine.Release();
        return h ? StartRaw(owner, h, h.promise()) : RoutineHandle {};
    }
    RoutineHandle StartRaw(Component* owner, std::coroutine_handle<> h, detail::RoutinePromiseBase& promise);
    void Stop(uint64_t id);
    void StopAll(const Component* owner);
    bool IsRunning(uint64_t id) const;
    size_t Count() const { return live_; }
    World& GetWorld() const { return world_; }

    void RunFramePass();
    void RunEndOfFramePass();

    // Used by the awaiters.
    void SetWait(RoutineEntry& e, WaitKind kind, int64_t resumeAt = 0);
    bool StartChild(RoutineEntry& parent, std::coroutine_handle<> child, detail::RoutinePromiseBase& promise);
    void WaitOn(RoutineEntry& waiter, uint64_t target);
    RoutineWaker SleepUntilWoken(RoutineEntry& e);
    void Wake(uint64_t id, std::any result);

private:
    RoutineEntry* Find(uint64_t id) const;
    RoutineEntry& Create(Component* owner, std::coroutine_handle<> h, detail::RoutinePromiseBase& promise);
    void Resume(RoutineEntry& e);
    void Finish(RoutineEntry& e, bool completed);
    bool Ready(const RoutineEntry& e) const;
    void Compact();

    World& world_;
    // What wakers hold, so that a wake after the world went does nothing.
    std::shared_ptr<RoutineScheduler*> self_;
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
