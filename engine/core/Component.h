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
// Lifecycle, the one order every component can rely on:
// - Awake: once, when the component first finds its object active in the
//   hierarchy (at once when added to an active object). When a hierarchy is
//   activated, parents run it before children.
// - OnEnable: each time it becomes enabled on an active object (after Awake).
// - Start: once, before its first frame or physics step; when several start
//   in the same frame, children start before their parents.
// - FixedUpdate (each physics step), Update (each frame), LateUpdate (after
//   every Update and routine of the frame).
// - OnDisable: when disabled, when its object leaves the active hierarchy
//   (children first), and before OnDestroy. Its routines stop here.
// - OnDestroy: once, at the end of the frame in which Destroy was asked,
//   only for a component that ran Awake.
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
    RoutineHandle StartRoutine(Routine routine);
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
    virtual void OnDisable() { }
    virtual void OnDestroy() { }

private:
    friend class SceneObject;
    friend class World;
    friend class Runtime;
    friend class RoutineScheduler;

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
