#pragma once

#include "engine/core/Component.h"

#include <vector>

namespace engine::ui {

// Delivery of pointer events to the components that implement a handler
// interface. Handlers may destroy objects: each walk takes handles first.
struct ExecuteEvents {
    // The enabled components of an active object that implement I.
    template<typename I>
    static std::vector<Ref<Component>> Handlers(SceneObject& object)
    {
        std::vector<Ref<Component>> out;
        if (!object.ActiveInHierarchy()) {
            return out;
        }
        for (size_t i = 0; i < object.ComponentCount(); ++i) {
            auto* c = object.ComponentAt(i);
            if (c && c->IsEnabled() && !c->IsDestroyRequested() && dynamic_cast<I*>(c)) {
                out.emplace_back(c);
            }
        }
        return out;
    }

    // The nearest object from `start` upwards with a handler of I.
    template<typename I>
    static SceneObject* FindHandler(SceneObject* start)
    {
        for (auto* o = start; o; o = o->Parent()) {
            if (!Handlers<I>(*o).empty()) {
                return o;
            }
        }
        return nullptr;
    }

    // Calls `call(handler)` on each handler of I on the object; false when there was none.
    template<typename I, typename F>
    static bool Execute(SceneObject* object, F call)
    {
        if (!object) {
            return false;
        }
        auto handlers = Handlers<I>(*object);
        for (auto& ref : handlers) {
            if (auto* c = ref.Get()) {
                call(*dynamic_cast<I*>(c));
            }
        }
        return !handlers.empty();
    }

    // Bubbles: runs the event on the nearest handler object and returns it.
    template<typename I, typename F>
    static SceneObject* ExecuteHierarchy(SceneObject* start, F call)
    {
        auto* target = FindHandler<I>(start);
        Execute<I>(target, call);
        return target;
    }
};

}
