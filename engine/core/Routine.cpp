/*
 * Runs coroutines as routines that advance with the frames of their world. Create pairs a
 * coroutine frame with an entry, and Resume runs it to its next suspension, before which the
 * awaited value has recorded in the entry what to wait for. The two passes resume entries whose
 * wait is over, while Finish destroys the frame and wakes the routines waiting on it. Finished
 * entries are first only marked dead; Compact frees them when passDepth_ is back at 0, because
 * outer loops still hold indexes and pointers into entries_.
 */
#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace engine {

namespace detail {

void DropUnstartedRoutine(std::coroutine_handle<> handle, bool done)
{
#ifndef NDEBUG
    // With `done` unset a debug build aborts, so the mistake shows where it happens; a release
    // build only frees the frame.
    if (!done) {
        std::fprintf(stderr, "engine: a routine was dropped without being started or stopped\n");
        std::abort();
    }
#else
    (void)done;
#endif
    handle.destroy();
}

void RoutinePromiseBase::unhandled_exception() noexcept
{
    // Rethrowing is how the exception's type is found. Once this returns, the coroutine goes to
    // its final suspend point, so Resume sees it as done and its waiters go on just as after a
    // normal end.
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("[Routine] Routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("[Routine] Routine ended by an unknown exception");
    }
}

RoutinePromiseBase::WaitAwaiter RoutinePromiseBase::await_transform(NextFrame)
{
    scheduler->SetWait(*entry, WaitKind::NextFrame);
    return {};
}

RoutinePromiseBase::WaitAwaiter RoutinePromiseBase::await_transform(EndOfFrame)
{
    scheduler->SetWait(*entry, WaitKind::EndOfFrame);
    return {};
}

RoutinePromiseBase::WaitAwaiter RoutinePromiseBase::await_transform(Seconds s)
{
    // The deadline is fixed at the co_await, in scaled ticks: at tick 1000, a wait worth 500 ticks
    // ends in the first frame pass that sees tick 1500 or later.
    auto& time = scheduler->GetWorld().GetTime();
    scheduler->SetWait(*entry, WaitKind::Seconds, time.Ticks() + Time::ToTicks(s.seconds));
    return {};
}

RoutinePromiseBase::WaitAwaiter RoutinePromiseBase::await_transform(RealSeconds s)
{
    auto& time = scheduler->GetWorld().GetTime();
    scheduler->SetWait(*entry, WaitKind::RealSeconds, time.UnscaledTicks() + Time::ToTicks(s.seconds));
    return {};
}

RoutinePromiseBase::WaitAwaiter RoutinePromiseBase::await_transform(Until& u)
{
    // Only the address is kept, so `u` must live until the routine is resumed; Resume clears the
    // pointer.
    entry->until = &u;
    scheduler->SetWait(*entry, WaitKind::Until);
    return {};
}

// A target that has already ended must not suspend the waiter, since the Finish that would wake it
// is over.
bool RoutinePromiseBase::HandleAwaiter::await_ready() const noexcept { return !target.IsRunning(); }

void RoutinePromiseBase::HandleAwaiter::await_suspend(std::coroutine_handle<>) noexcept
{
    auto& scheduler = *promise.scheduler;
    if (target.GetWorld() == &scheduler.GetWorld()) {
        scheduler.WaitOn(*promise.entry, target.Id());
        return;
    }
    // Another world's routine cannot wake this one: look at it each frame.
    promise.entry->foreign = target;
    // Ready looks at `until` first and at `foreign` only when it is null.
    promise.entry->until = nullptr;
    scheduler.SetWait(*promise.entry, WaitKind::Until);
}

RoutineWaker RoutinePromiseBase::SleepUntilWoken() { return scheduler->SleepUntilWoken(*entry); }

bool RoutinePromiseBase::StartChild(std::coroutine_handle<> child, RoutinePromiseBase& childPromise)
{
    return scheduler->StartChild(*entry, child, childPromise);
}

void RoutinePromiseBase::StoreResult(std::any value) { entry->result = std::move(value); }
std::any& RoutinePromiseBase::ResultSlot() { return entry->result; }

}

void RoutineWaker::operator()(std::any result) const
{
    // The lock fails once the target has expired; a late call then drops its result.
    if (auto s = scheduler_.lock()) {
        (*s)->Wake(id_, std::move(result));
    }
}

bool RoutineHandle::IsRunning() const
{
    return world_ && id_ != 0 && world_->Routines().IsRunning(id_);
}

RoutineScheduler::~RoutineScheduler()
{
    for (auto& e : entries_) {
        if (!e->dead && e->handle) {
            e->handle.destroy();
        }
    }
}

RoutineEntry* RoutineScheduler::Find(uint64_t id) const
{
    if (id == 0) {
        return nullptr;
    }
    // Ids grow with the vector's order, so a binary search finds them.
    auto it = std::lower_bound(entries_.begin(), entries_.end(), id, [](const std::unique_ptr<RoutineEntry>& e, uint64_t v) { return e->id < v; });
    // A dead entry counts as absent even before Compact frees it, so a stopped routine reads as
    // ended at once.
    if (it == entries_.end() || (*it)->id != id || (*it)->dead) {
        return nullptr;
    }
    return it->get();
}

bool RoutineScheduler::IsRunning(uint64_t id) const { return Find(id) != nullptr; }

RoutineEntry& RoutineScheduler::Create(Component* owner, std::coroutine_handle<> h, detail::RoutinePromiseBase& promise)
{
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextId_++;
    e->handle = h;
    e->promise = &promise;
    e->owner = owner;
    // The promise keeps a raw pointer to the entry. It stays valid when entries_ grows, because
    // the vector holds unique_ptrs and only those move.
    promise.entry = e.get();
    promise.scheduler = this;
    entries_.push_back(std::move(e));
    ++live_;
    if (owner) {
        owner->routineCount_++;
    }
    return *entries_.back();
}

RoutineHandle RoutineScheduler::StartRaw(Component* owner, std::coroutine_handle<> h, detail::RoutinePromiseBase& promise)
{
    auto& e = Create(owner, h, promise);
    // The id is copied first: a routine that ends within this Resume may be compacted away,
    // leaving `e` dangling. The returned handle then simply reads as not running.
    uint64_t id = e.id;
    Resume(e);
    return { &world_, id };
}

// Records a wait in the entry and in the wakeup summary. For EndOfFrame, resumeAt is a frame
// number: asked for in frame 10 it is 10, but from within that frame's end pass it is 11, so a
// routine looping on EndOfFrame runs once per frame.
void RoutineScheduler::SetWait(RoutineEntry& e, WaitKind kind, int64_t resumeAt)
{
    auto& time = world_.GetTime();
    e.wait = kind;
    e.frameIssued = time.frameCount();
    e.resumeAt = resumeAt;
    if (kind == WaitKind::EndOfFrame) {
        // Asked for during the end-of-frame pass: that is the next frame's end.
        e.resumeAt = static_cast<int64_t>(time.frameCount()) + (inEndOfFramePass_ ? 1 : 0);
    }
    NoteWakeup(kind, e.resumeAt);
}

// Keeps the summary that lets RunFramePass skip a whole frame. Waits on a routine or a source add
// nothing, as Finish and Wake end those themselves; kinds that need a look each frame fall to the
// default.
void RoutineScheduler::NoteWakeup(WaitKind kind, int64_t resumeAt)
{
    switch (kind) {
    case WaitKind::EndOfFrame:
        anyEndOfFrame_ = true;
        break;
    case WaitKind::Seconds:
        earliestScaled_ = std::min(earliestScaled_, resumeAt);
        break;
    case WaitKind::RealSeconds:
        earliestReal_ = std::min(earliestReal_, resumeAt);
        break;
    case WaitKind::Routine:
    case WaitKind::Source:
    case WaitKind::None:
        break;
    default:
        anyPolling_ = true;
        break;
    }
}

// NoteWakeup can only lower a deadline or set a flag, so the summary is rebuilt from the live
// entries after a pass. Otherwise one expired deadline would force a full scan in every later
// frame.
void RoutineScheduler::RecomputeWakeups()
{
    earliestScaled_ = earliestReal_ = INT64_MAX;
    anyPolling_ = anyEndOfFrame_ = false;
    for (auto& e : entries_) {
        if (!e->dead) {
            NoteWakeup(e->wait, e->resumeAt);
        }
    }
}

bool RoutineScheduler::StartChild(RoutineEntry& parent, std::coroutine_handle<> child, detail::RoutinePromiseBase& promise)
{
    uint64_t parentId = parent.id;
    auto& c = Create(parent.owner, child, promise);
    // Set before the child runs, so that a child ending at once finds its parent waiting. Finish
    // then resets the wait to None, which is how the check below tells that case from a suspended
    // child.
    parent.wait = WaitKind::Routine;
    parent.waitingOn = c.id;
    parent.childId = c.id;
    Resume(c);
    // Create may have grown the vector; entries themselves never move.
    auto* p = Find(parentId);
    if (!p) {
        return true;
    }
    if (p->wait != WaitKind::Routine) {
        p->childId = 0;
        return false; // the child ended at once: go on without suspending
    }
    return true;
}

void RoutineScheduler::WaitOn(RoutineEntry& waiter, uint64_t target)
{
    waiter.wait = WaitKind::Routine;
    waiter.waitingOn = target;
    waiter.frameIssued = world_.GetTime().frameCount();
}

RoutineWaker RoutineScheduler::SleepUntilWoken(RoutineEntry& e)
{
    SetWait(e, WaitKind::Source);
    return { self_, e.id };
}

void RoutineScheduler::Wake(uint64_t id, std::any result)
{
    // Only a Source wait can be woken, so a second call during the same wait is ignored. A call
    // made before the routine has actually suspended still counts, because SleepUntilWoken has
    // already set the wait.
    auto* e = Find(id);
    if (!e || e->wait != WaitKind::Source) {
        return;
    }
    e->result = std::move(result);
    // Resumed by the next routine pass, this frame's when it has not run yet.
    e->wait = WaitKind::Ready;
    anyPolling_ = true;
}

void RoutineScheduler::Resume(RoutineEntry& e)
{
    // A routine runs in its own world, whichever world started or woke it.
    World::Scope scope(world_);
    e.wait = WaitKind::None;
    e.until = nullptr;
    e.foreign = {};
    e.running = true;
    e.handle.resume();
    e.running = false;
    // `e` must not be touched after Finish, which may free it. A routine that ran to its end
    // counts as completed even if a stop was asked for meanwhile.
    if (e.handle.done()) {
        Finish(e, true);
    } else if (e.stopRequested) {
        Finish(e, false);
    }
}

void RoutineScheduler::Finish(RoutineEntry& e, bool completed)
{
    if (e.dead) {
        return;
    }
    ++passDepth_;
    // Marked dead before the frame is destroyed: destructors of its locals may call back into the
    // scheduler, and Find must no longer return this entry.
    e.dead = true;
    --live_;
    needsCompact_ = true;
    if (e.owner) {
        e.owner->routineCount_--;
    }
    uint64_t id = e.id;
    uint64_t child = e.childId;
    auto h = e.handle;
    e.handle = {};
    h.destroy();
    // Stopping a routine also stops the child it was waiting for. A completed one has no such
    // child left.
    if (!completed && child) {
        Stop(child);
    }
    // Wake whoever waits on this routine: at once when it completed, at the
    // next pass when it was stopped.
    for (size_t i = 0; i < entries_.size(); ++i) {
        // Read again by index each time, because a resumed waiter may start routines and make the
        // vector reallocate.
        auto* w = entries_[i].get();
        if (w->dead || w->wait != WaitKind::Routine || w->waitingOn != id) {
            continue;
        }
        w->waitingOn = 0;
        if (w->childId == id) {
            w->childId = 0;
        }
        // A running waiter is a parent still inside StartChild; resuming it here would re-enter a
        // coroutine that has not suspended.
        if (w->running) {
            w->wait = WaitKind::None;
        } else if (completed) {
            Resume(*w);
        } else {
            w->wait = WaitKind::Ready;
            anyPolling_ = true;
        }
    }
    --passDepth_;
    if (passDepth_ == 0) {
        Compact();
    }
}

void RoutineScheduler::Stop(uint64_t id)
{
    auto* e = Find(id);
    if (!e) {
        return;
    }
    // A frame cannot be destroyed while it executes, so Resume carries out the stop when the
    // routine next suspends.
    if (e->running) {
        e->stopRequested = true;
        return;
    }
    Finish(*e, false);
}

void RoutineScheduler::StopAll(const Component* owner)
{
    // The owner's count saves a scan when it has no routines. A null owner skips this test and
    // stops the routines that have none.
    if (owner && owner->routineCount_ == 0) {
        return;
    }
    ++passDepth_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        auto* e = entries_[i].get();
        if (!e->dead && e->owner == owner) {
            if (e->running) {
                e->stopRequested = true;
            } else {
                Finish(*e, false);
            }
        }
    }
    --passDepth_;
    if (passDepth_ == 0 && needsCompact_) {
        Compact();
    }
}

bool RoutineScheduler::Ready(const RoutineEntry& e) const
{
    auto& time = world_.GetTime();
    if (e.wait == WaitKind::Ready) {
        return true;
    }
    // Holds a wait back until a later frame than the one that issued it, so even a wait of zero
    // seconds lasts until the next frame. Ready entries are let through above, which allows a
    // woken routine to run in the same frame.
    if (e.frameIssued >= time.frameCount()) {
        return false;
    }
    switch (e.wait) {
    case WaitKind::NextFrame:
        return true;
    case WaitKind::Seconds:
        return time.Ticks() >= e.resumeAt;
    case WaitKind::RealSeconds:
        return time.UnscaledTicks() >= e.resumeAt;
    case WaitKind::Until:
        if (e.until) {
            return e.until->predicate && e.until->predicate();
        }
        return !e.foreign.IsRunning();
    default:
        return false;
    }
}

void RoutineScheduler::RunFramePass()
{
    auto& time = world_.GetTime();
    if (!anyPolling_ && time.Ticks() < earliestScaled_ && time.UnscaledTicks() < earliestReal_) {
        return; // every routine sleeps past this frame
    }
    ++passDepth_;
    // The count is taken before the pass, so routines started during it are not visited; starting
    // them has already run them to their first wait.
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        auto* e = entries_[i].get();
        if (e->dead || e->running || e->wait == WaitKind::EndOfFrame) {
            continue;
        }
        if (Ready(*e)) {
            Resume(*e);
        }
    }
    RecomputeWakeups();
    --passDepth_;
    if (passDepth_ == 0 && needsCompact_) {
        Compact();
    }
}

void RoutineScheduler::RunEndOfFramePass()
{
    if (!anyEndOfFrame_) {
        return;
    }
    ++passDepth_;
    inEndOfFramePass_ = true;
    auto frame = static_cast<int64_t>(world_.GetTime().frameCount());
    size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        auto* e = entries_[i].get();
        // An entry asked for during this pass carries the next frame's number and is left for
        // then.
        if (e->dead || e->running || e->wait != WaitKind::EndOfFrame || e->resumeAt > frame) {
            continue;
        }
        Resume(*e);
    }
    inEndOfFramePass_ = false;
    RecomputeWakeups();
    --passDepth_;
    if (passDepth_ == 0 && needsCompact_) {
        Compact();
    }
}

void RoutineScheduler::Compact()
{
    // The order of the remaining entries is kept, which the binary search in Find depends on.
    std::erase_if(entries_, [](const std::unique_ptr<RoutineEntry>& e) { return e->dead; });
    needsCompact_ = false;
}

}
