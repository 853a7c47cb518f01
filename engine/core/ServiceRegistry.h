#pragma once

#include <memory>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// The services of one world, one instance per type, kept in the order they
// were registered. That order is the start order: a service starts when it
// is registered, so it may use any service registered before it. Shutdown
// runs the other way, newest first: each service's `Shutdown()` (when it has
// one) runs and the service is released before the one registered before
// it, so a service may still use everything it found at its start while it
// shuts down.
//
// A service takes part in the frame loop by having `PollInput()` (input
// phase), `PhysicsStep(float)` (after each fixed step's components) or
// `RenderFrame()` (rendering phase); those run in registration order.
//
// Registering a type that is already there shuts the old instance down and
// puts the new one last, as if it had just started.
class ServiceRegistry {
public:
    ServiceRegistry() = default;
    ~ServiceRegistry() { ShutdownAll(); }
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    template<typename T>
    T* Get() const
    {
        auto it = index_.find(std::type_index(typeid(T)));
        return it == index_.end() ? nullptr : static_cast<T*>(entries_[it->second].instance.get());
    }

    template<typename T>
    T& Add(std::shared_ptr<T> service)
    {
        Remove(std::type_index(typeid(T)));
        T& ref = *service;
        Entry e { std::type_index(typeid(T)), std::shared_ptr<void>(std::move(service)) };
        if constexpr (requires(T& t) { t.Shutdown(); }) {
            e.shutdown = [](void* p) { static_cast<T*>(p)->Shutdown(); };
        }
        if constexpr (requires(T& t) { t.PollInput(); }) {
            e.pollInput = [](void* p) { static_cast<T*>(p)->PollInput(); };
        }
        if constexpr (requires(T& t, float dt) { t.PhysicsStep(dt); }) {
            e.physicsStep = [](void* p, float dt) { static_cast<T*>(p)->PhysicsStep(dt); };
        }
        if constexpr (requires(T& t) { t.RenderFrame(); }) {
            e.renderFrame = [](void* p) { static_cast<T*>(p)->RenderFrame(); };
        }
        index_[e.type] = entries_.size();
        entries_.push_back(std::move(e));
        return ref;
    }

    // The registered T, or a new one made from `args` and registered now.
    template<typename T, typename... Args>
    T& GetOrAdd(Args&&... args)
    {
        if (T* existing = Get<T>()) {
            return *existing;
        }
        return Add(std::make_shared<T>(std::forward<Args>(args)...));
    }

    // Frame-loop phases, in registration order.
    void PollInput();
    void PhysicsStep(float fixedDeltaTime);
    void RenderFrame();

    // Shuts every service down, newest first. A service registered while
    // others shut down goes next.
    void ShutdownAll();

private:
    struct Entry {
        std::type_index type;
        std::shared_ptr<void> instance;
        void (*shutdown)(void*) { nullptr };
        void (*pollInput)(void*) { nullptr };
        void (*physicsStep)(void*, float) { nullptr };
        void (*renderFrame)(void*) { nullptr };
    };
    void Remove(std::type_index type);
    void Reindex();

    std::vector<Entry> entries_;
    std::unordered_map<std::type_index, size_t> index_;
};

}
