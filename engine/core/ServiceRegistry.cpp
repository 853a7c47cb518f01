#include "engine/core/ServiceRegistry.h"

namespace engine {

// A phase callback may register or replace services; walking by index over
// the entries present at the start keeps the walk valid when the vector grows.
void ServiceRegistry::PollInput()
{
    const size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (auto call = entries_[i].pollInput) {
            call(entries_[i].instance.get());
        }
    }
}

void ServiceRegistry::PhysicsStep(float fixedDeltaTime)
{
    const size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (auto call = entries_[i].physicsStep) {
            call(entries_[i].instance.get(), fixedDeltaTime);
        }
    }
}

void ServiceRegistry::RenderFrame()
{
    const size_t n = entries_.size();
    for (size_t i = 0; i < n && i < entries_.size(); ++i) {
        if (auto call = entries_[i].renderFrame) {
            call(entries_[i].instance.get());
        }
    }
}

void ServiceRegistry::ShutdownAll()
{
    while (!entries_.empty()) {
        // The newest service shuts down while still registered, then leaves
        // the registry and is released; everything older is still there.
        Entry& last = entries_.back();
        if (auto call = std::exchange(last.shutdown, nullptr)) {
            call(last.instance.get());
            continue; // its shutdown may have registered another service, which goes first
        }
        Entry gone = std::move(entries_.back());
        entries_.pop_back();
        index_.erase(gone.type);
        gone.instance.reset();
    }
}

void ServiceRegistry::Remove(std::type_index type)
{
    auto it = index_.find(type);
    if (it == index_.end()) {
        return;
    }
    const size_t at = it->second;
    if (auto call = std::exchange(entries_[at].shutdown, nullptr)) {
        call(entries_[at].instance.get());
    }
    // The old instance is released before the new one is registered, as a
    // shutdown followed by a start.
    std::shared_ptr<void> old = std::move(entries_[at].instance);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(at));
    Reindex();
    old.reset();
}

void ServiceRegistry::Reindex()
{
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i) {
        index_[entries_[i].type] = i;
    }
}

}
