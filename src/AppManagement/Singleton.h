#pragma once

#include "engine/core/Component.h"
#include "engine/core/World.h"

// Base of every scene-wide manager. Each manager class has one instance,
// kept in the current world (so two worlds in one process never share one).
//
// A persistent manager (the default) survives scene loads, and a later copy
// (brought by a scene that is loaded again) destroys its whole object and
// sets `willBeDestroyed`: the first copy wins for the run. A non-persistent
// manager simply becomes the instance and goes with its scene.
//
// Readers always test `instance()`: it is null before the first creation
// step and once the instance's object has been destroyed.
template<typename T>
class Singleton : public engine::Component {
public:
    static T* instance()
    {
        auto* world = engine::World::Current();
        if (!world) {
            return nullptr;
        }
        return static_cast<T*>(world->SingletonSlot<T>().Get());
    }

    bool isPersistant { true };

protected:
    // Creation step. Overrides call it first (unless they must read settings
    // before) and return at once when `willBeDestroyed` is set.
    void Awake() override
    {
        auto& slot = GetWorld().template SingletonSlot<T>();
        if (isPersistant) {
            if (slot.Get() && slot.Get() != this) {
                GetWorld().Destroy(Owner());
                willBeDestroyed = true;
            } else {
                slot = engine::Ref<engine::Component>(this);
            }
            Owner().MarkPersistent();
        } else {
            slot = engine::Ref<engine::Component>(this);
        }
    }

    // Destroy step: clears the instance when it is this object.
    void OnDestroy() override
    {
        auto& slot = GetWorld().template SingletonSlot<T>();
        if (slot.Get() == this) {
            slot.Reset();
        }
    }

    bool willBeDestroyed { false };
};
