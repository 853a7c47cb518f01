#pragma once

#include "engine/core/Event.h"

#include <any>
#include <concepts>
#include <memory>

namespace engine {

// Base of the asynchronous requests that end once (a scene load, a bundle
// open, an asset load): `isDone` turns true and `completed` is raised, in
// that order, on the main thread. A routine can `co_await` a named shared
// pointer to one.
struct AsyncRequest {
    bool isDone { false };
    Event<> completed;
    void Complete()
    {
        isDone = true;
        completed.Invoke();
    }
};

template<typename R>
    requires std::derived_from<R, AsyncRequest>
struct RequestWait {
    using Type = void;
    std::shared_ptr<R> request;

    bool IsReady() const { return !request || request->isDone; }
    std::any Result() const { return {}; }
    void OnReady(RoutineWaker waker) { EventWait<> { request->completed }.OnReady(std::move(waker)); }
};

template<typename R>
    requires std::derived_from<R, AsyncRequest>
RequestWait<R> MakeWait(const std::shared_ptr<R>& request) { return { request }; }

}
