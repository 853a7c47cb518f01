#pragma once

#include "engine/core/Object.h"
#include "engine/core/Routine.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class World;

namespace detail {
struct SlotState {
    bool connected { true };
};
// The current-world pointer, swapped around a listener's call (World.cpp).
World* ExchangeCurrentWorld(World* w);
World* CurrentWorld();
// The world of a scene object or component; nullptr for anything else.
World* WorldOf(const Object* object);
}

// What a listener keeps to leave an event later. Copyable; disconnecting
// twice, or after the event is gone, is harmless.
class Connection {
public:
    Connection() = default;
    explicit Connection(std::weak_ptr<detail::SlotState> state)
        : state_(std::move(state))
    {
    }
    void Disconnect()
    {
        if (auto s = state_.lock()) {
            s->connected = false;
        }
        state_.reset();
    }
    bool IsConnected() const
    {
        auto s = state_.lock();
        return s && s->connected;
    }

private:
    std::weak_ptr<detail::SlotState> state_;
};

// A connection that disconnects when it goes: a member of the listener, so
// the listener leaves the event when it is destroyed.
class ScopedConnection {
public:
    ScopedConnection() = default;
    ScopedConnection(Connection c)
        : connection_(std::move(c))
    {
    }
    ScopedConnection(ScopedConnection&& other) noexcept
        : connection_(std::exchange(other.connection_, {}))
    {
    }
    ScopedConnection& operator=(ScopedConnection&& other) noexcept
    {
        if (this != &other) {
            connection_.Disconnect();
            connection_ = std::exchange(other.connection_, {});
        }
        return *this;
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    ~ScopedConnection() { connection_.Disconnect(); }

    void Disconnect() { connection_.Disconnect(); }
    bool IsConnected() const { return connection_.IsConnected(); }

private:
    Connection connection_;
};

// A delegate field of its producer. Listeners add themselves (optionally tied
// to a scene object or component, so that a destroyed listener is skipped and
// dropped), remove themselves through their connection, or assign the whole
// field. Raising walks a snapshot: listeners added during a raise are not
// called by it, listeners removed during it are not called after removal.
// Each listener runs in its own world: its owner's, or the one current when
// it was added.
// Listeners may destroy the producer: Invoke touches no member after the
// snapshot is taken.
template<typename... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Connection Add(Handler handler) { return AddSlot(std::move(handler), nullptr); }
    Connection Add(const Object* owner, Handler handler) { return AddSlot(std::move(handler), owner); }
    Connection operator+=(Handler handler) { return Add(std::move(handler)); }

    // Replaces every listener with this one (assignment of the delegate field).
    Connection Set(Handler handler)
    {
        Clear();
        return Add(std::move(handler));
    }

    void Remove(Connection& connection)
    {
        connection.Disconnect();
        Compact();
    }

    void Clear()
    {
        for (auto& slot : slots_) {
            slot->state->connected = false;
        }
        slots_.clear();
    }

    bool IsEmpty() const
    {
        for (const auto& slot : slots_) {
            if (slot->state->connected && !slot->OwnerGone()) {
                return false;
            }
        }
        return true;
    }

    void Invoke(Args... args)
    {
        if (slots_.empty()) {
            return;
        }
        // Stale listeners are dropped before the walk: a listener may destroy
        // the producer, so nothing after the snapshot may touch a member.
        for (auto& slot : slots_) {
            if (slot->state->connected && slot->OwnerGone()) {
                slot->state->connected = false;
            }
        }
        Compact();
        auto snapshot = slots_;
        for (auto& slot : snapshot) {
            if (!slot->state->connected || slot->OwnerGone()) {
                continue;
            }
            World* previous = slot->world ? detail::ExchangeCurrentWorld(slot->world) : nullptr;
            slot->handler(args...);
            if (slot->world) {
                detail::ExchangeCurrentWorld(previous);
            }
        }
    }
    void operator()(Args... args) { Invoke(args...); }

private:
    struct Slot {
        Handler handler;
        std::shared_ptr<detail::SlotState> state;
        std::weak_ptr<detail::Anchor> owner;
        World* world { nullptr };
        bool hasOwner { false };
        bool OwnerGone() const
        {
            if (!hasOwner) {
                return false;
            }
            auto a = owner.lock();
            return !a || !a->target;
        }
    };

    Connection AddSlot(Handler handler, const Object* owner)
    {
        auto slot = std::make_shared<Slot>();
        slot->handler = std::move(handler);
        slot->state = std::make_shared<detail::SlotState>();
        if (owner) {
            slot->owner = owner->GetAnchor();
            slot->hasOwner = true;
            slot->world = detail::WorldOf(owner);
        }
        if (!slot->world) {
            slot->world = detail::CurrentWorld();
        }
        Connection c(slot->state);
        slots_.push_back(std::move(slot));
        return c;
    }

    void Compact()
    {
        std::erase_if(slots_, [](const std::shared_ptr<Slot>& s) { return !s->state->connected; });
    }

    std::vector<std::shared_ptr<Slot>> slots_;
};

namespace detail {
// What `co_await event` gives: nothing, the one argument (a reference as a
// reference_wrapper), or a tuple of them.
template<typename A>
using EventValue = std::conditional_t<std::is_lvalue_reference_v<A>, std::reference_wrapper<std::remove_reference_t<A>>, std::decay_t<A>>;
template<typename... Args>
struct EventResult {
    using Type = std::tuple<EventValue<Args>...>;
};
template<>
struct EventResult<> {
    using Type = void;
};
template<typename A>
struct EventResult<A> {
    using Type = EventValue<A>;
};
}

// `co_await someEvent;` waits for its next raise.
template<typename... Args>
struct EventWait {
    using Type = typename detail::EventResult<Args...>::Type;
    Event<Args...>& event;

    bool IsReady() const { return false; }
    std::any Result() const { return {}; }
    void OnReady(RoutineWaker waker)
    {
        auto connection = std::make_shared<Connection>();
        *connection = event.Add([connection, waker](Args... args) {
            connection->Disconnect();
            if constexpr (sizeof...(Args) == 0) {
                waker();
            } else {
                waker(std::any(Type(args...)));
            }
        });
    }
};

template<typename... Args>
EventWait<Args...> MakeWait(Event<Args...>& event) { return { event }; }

}
