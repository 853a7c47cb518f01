#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <cstdint>
#include <functional>
#include <string>

namespace engine {

class SceneObject;
class Transform;
class World;

// Behaviour attached to a scene object.
//
// Lifecycle, the one order every component can rely on (each row has its
// test in tests/engine/core/SceneGraphTest.cpp):
//
// | # | when                                            | what runs                                             |
// |---|-------------------------------------------------|-------------------------------------------------------|
// | 1 | added to an object active in the hierarchy      | Awake, then OnEnable, at once                         |
// | 2 | a hierarchy becomes active (SetActive,          | Awake of every component not yet awoken, parents      |
// |   | SetParent, the end of a batch)                  | before children; then OnEnable, in the same order     |
// | 3 | inside a World::ActivationBatch (scene builders,| nothing until the outermost batch ends; then row 2    |
// |   | model instantiation)                            | for everything it built or activated                  |
// | 4 | before the component's first step of any kind   | Start, once; children before parents when several     |
// |   | (physics, frame or late)                        | start together, whenever in the frame it was added    |
// | 5 | each physics step, frame, and after the frame's | FixedUpdate, Update, LateUpdate                       |
// |   | steps and routines                              |                                                       |
// | 6 | disabled, or its object leaves the active       | OnDisable, children first; its routines stop, and     |
// |   | hierarchy                                       | leaving the hierarchy stops every routine of the      |
// |   |                                                 | object, its disabled components' too                  |
// | 7 | Destroy                                         | at the end of the frame: OnDisable if enabled, then   |
// |   |                                                 | OnDestroy (only after Awake), children first          |
//
// WARNING: overrides never call the base step: the base versions of Update,
// FixedUpdate and LateUpdate tell the frame loop that the component has no
// such step, and it stops calling them.
class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    SceneObject& Owner() const { return *owner_; }
    Transform& GetTransform() const;
    World& GetWorld() const { return *world_; }
    const std::string& Name() const;

    bool IsEnabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;

    // Routines. Starting runs the routine at once up to its first wait. It
    // belongs to this component and stops when the component is disabled or
    // destroyed; on an inactive object it is refused (an error line, and an
    // empty handle).
    template<typename T>
    RoutineHandle StartRoutine(BasicRoutine<T> routine)
    {
        auto h = routine.Release();
        return h ? StartRoutine(h, h.promise()) : RoutineHandle {};
    }
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

    // Named delayed calls on scaled time. A repeating one runs first after
    // `delay`, then every `rate` seconds (at most once a frame).
    void Invoke(const std::string& name, float delay, std::function<void()> call);
    void InvokeRepeating(const std::string& name, float delay, float rate, std::function<void()> call);
    void CancelInvoke(const std::string& name);
    void CancelInvoke();
    bool IsInvoking(const std::string& name) const;
    bool IsInvoking() const;

    // Helpers on the owner.
    template<typename T> T* GetComponent() const;
    template<typename T> T* GetComponentInChildren(bool includeInactive = false) const;

protected:
    virtual void Awake() { }
    virtual void OnEnable() { }
    virtual void Start() { }
    virtual void FixedUpdate() { unusedSteps_ |= FixedStepBit; }
    virtual void Update() { unusedSteps_ |= FrameStepBit; }
    virtual void LateUpdate() { unusedSteps_ |= LateStepBit; }
    // Just before a camera on this object culls and draws, each time it
    // renders (see engine/render/RenderPipeline.h); only on enabled components.
    virtual void OnPreCull() { }
    virtual void OnDisable() { }
    virtual void OnDestroy() { }

private:
    friend class SceneObject;
    friend class World;
    friend class Runtime;
    friend class RoutineScheduler;
    friend class RenderPipeline;

    RoutineHandle StartRoutine(std::coroutine_handle<> handle, detail::RoutinePromiseBase& promise);
    // OnEnable (with its registration and queued Start) and OnDisable, each at most once in turn.
    void Enable();
    void Disable();

    static constexpr uint8_t FixedStepBit = 1, FrameStepBit = 2, LateStepBit = 4;

    SceneObject* owner_ { nullptr };
    World* world_ { nullptr };
    bool enabled_ { true };
    bool awoken_ { false };
    bool started_ { false };
    bool enabledCalled_ { false }; // OnEnable ran and OnDisable not yet
    bool destroyed_ { false };
    uint8_t unusedSteps_ { 0 };
    int32_t listSlot_[3] { -1, -1, -1 };
    int32_t routineCount_ { 0 };
    int32_t invokeCount_ { 0 };
};

}

#include "engine/core/SceneObject.h"

namespace engine {

template<typename T> T* Component::GetComponent() const { return owner_->GetComponent<T>(); }
template<typename T> T* Component::GetComponentInChildren(bool includeInactive) const { return owner_->GetComponentInChildren<T>(includeInactive); }

}
