#include "engine/core/Routine.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

namespace engine {

Routine& Routine::operator=(Routine&& other) noexcept
{
    if (this != &other) {
        if (handle_) {
            handle_.destroy();
        }
        handle_ = std::exchange(other.handle_, {});
    }
    return *this;
}

Routine::~Routine()
{
    if (!handle_) {
        return;
    }
#ifndef NDEBUG
    if (!handle_.done()) {
        std::fprintf(stderr, "engine: a routine was dropped without being started or stopped\n");
        std::abort();
    }
#endif
    handle_.destroy();
}

void Routine::promise_type::unhandled_exception() noexcept
{
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error(std::string("[Routine] Routine ended by an exception: ") + e.what());
    } catch (...) {
        Log::Error("[Routine] Routine ended by an unknown exception");
    }
}

static RoutineScheduler& SchedulerOf(RoutineEntry* e)
{
    (void)e;
    return World::Current()->Routines();
}

Routine::WaitAwaiter Routine::promise_type::await_transform(NextFrame)
{
    SchedulerOf(entry).SetWait(*entry, WaitKind::NextFrame);
    return { *this };
}

Routine::WaitAwaiter Routine::promise_type::await_transform(EndOfFrame)
{
    SchedulerOf(entry).SetWait(*entry, WaitKind::EndOfFrame);
    return { *this };
}

Routine::WaitAwaiter Routine::promise_type::await_transform(Seconds s)
{
    auto& time = World::Current()->GetTime();
    SchedulerOf(entry).SetWait(*entry, WaitKind::Seconds, time.Ticks() + Time::ToTicks(s.seconds));
    return { *this };
}

Routine::WaitAwaiter Routine::promise_type::await_transform(RealSeconds s)
{
    auto& time = World::Current()->GetTime();
    SchedulerOf(entry).SetWait(*entry, WaitKind::RealSeconds, time.UnscaledTicks() + Time::ToTicks(s.seconds));
    return { *this };
}

Routine::WaitAwaiter Routine::promise_type::await_transform(Until& u)
{
    entry->predicate = std::move(u.predicate);
    SchedulerOf(entry).SetWait(*entry, WaitKind::Until);
    return { *this };
}

Routine::ChildAwaiter Routine::promise_type::await_transform(Routine&& child)
{
    return { *this, child.Release() };
}

Routine::HandleAwaiter Routine::promise_type::await_transform(const RoutineHandle& other)
{
    return { *this, other.Id() };
}

bool Routine::ChildAwaiter::await_suspend(Handle) noexcept
{
    return SchedulerOf(promise.entry).StartChild(*promise.entry, child);
}

bool Routine::HandleAwaiter::await_ready() const noexcept
{
    return !World::Current()->Routines().IsRunning(target);
}

void Routine::HandleAwaiter::await_suspend(Handle) noexcept
{
    SchedulerOf(promise.entry).WaitOn(*promise.entry, target);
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
    if (it == entries_.end() || (*it)->id != id || (*it)->dead) {
        return nullptr;
    }
    return it->get();
}

bool RoutineScheduler::IsRunning(uint64_t id) const { return Find(id) != nullptr; }

RoutineEntry& RoutineScheduler::Create(Component* owner, Routine::Handle h)
{
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextId_++;
    e->handle = h;
    e->owner = owner;
    h.promise().entry = e.get();
    entries_.push_back(std::move(e));
    ++live_;
    if (owner) {
        owner->routineCount_++;
    }
    return *entries_.back();
}

RoutineHandle RoutineScheduler::Start(Component* owner, Routine routine)
{
    auto h = routine.Release();
    if (!h) {
        return {};
    }
    auto& e = Create(owner, h);
    uint64_t id = e.id;
    Resume(e);
    return { &world_, id };
}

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
    case WaitKind::None:
        break;
    default:
        anyPolling_ = true;
        break;
    }
}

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

bool RoutineScheduler::StartChild(RoutineEntry& parent, Routine::Handle child)
{
    uint64_t parentId = parent.id;
    auto& c = Create(parent.owner, child);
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

void RoutineScheduler::Resume(RoutineEntry& e)
{
    e.wait = WaitKind::None;
    e.running = true;
    e.handle.resume();
    e.running = false;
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
    if (!completed && child) {
        Stop(child);
    }
    // Wake whoever waits on this routine: at once when it completed, at the
    // next pass when it was stopped.
    for (size_t i = 0; i < entries_.size(); ++i) {
        auto* w = entries_[i].get();
        if (w->dead || w->wait != WaitKind::Routine || w->waitingOn != id) {
            continue;
        }
        w->waitingOn = 0;
        if (w->childId == id) {
            w->childId = 0;
        }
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
    if (e->running) {
        e->stopRequested = true;
        return;
    }
    Finish(*e, false);
}

void RoutineScheduler::StopAll(const Component* owner)
{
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
        return e.predicate && e.predicate();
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
    std::erase_if(entries_, [](const std::unique_ptr<RoutineEntry>& e) { return e->dead; });
    needsCompact_ = false;
}

}
