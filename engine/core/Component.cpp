/*
 * Holds the enable and disable steps of a component and passes its routines and delayed calls to
 * the world's schedulers. The component hands itself over as the owner of each, which lets the
 * world stop or cancel them per component. One flag records whether OnEnable has run without its
 * OnDisable, and it keeps the two strictly in turn.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Transform& Component::GetTransform() const { return owner_->GetTransform(); }
const std::string& Component::Name() const { return owner_->Name(); }

bool Component::IsActiveAndEnabled() const
{
    return enabled_ && !destroyed_ && owner_ && owner_->ActiveInHierarchy();
}

void Component::SetEnabled(bool enabled)
{
    if (enabled_ == enabled) {
        return;
    }
    enabled_ = enabled;
    // Before Awake only the wish is stored; Enable reads it when it is called later.
    if (!awoken_ || destroyed_) {
        return;
    }
    if (enabled && owner_->ActiveInHierarchy()) {
        Enable();
    } else if (!enabled && enabledCalled_) {
        // Routines are stopped after OnDisable, so one started inside OnDisable ends here too.
        Disable();
        StopAllRoutines();
    }
}

void Component::Enable()
{
    if (!enabled_ || enabledCalled_ || destroyed_) {
        return;
    }
    world_->Register(*this);
    // Set before OnEnable runs, so a component that disables itself in there still gets its
    // matching OnDisable.
    enabledCalled_ = true;
    world_->QueueStart(*this);
    OnEnable();
}

void Component::Disable()
{
    if (!enabledCalled_) {
        return;
    }
    enabledCalled_ = false;
    world_->Unregister(*this);
    OnDisable();
}

RoutineHandle Component::StartRoutine(std::coroutine_handle<> handle, detail::RoutinePromiseBase& promise)
{
    if (!owner_->ActiveInHierarchy() || destroyed_) {
        Log::Error("[" + Name() + "] Routine not started: the object is inactive");
        // The caller has already released the coroutine from its wrapper, so refusing it means
        // freeing its frame here, or it would leak.
        handle.destroy();
        return {};
    }
    return world_->Routines().StartRaw(this, handle, promise);
}

void Component::StopRoutine(RoutineHandle& handle)
{
    world_->Routines().Stop(handle.Id());
    handle.Reset();
}

void Component::StopAllRoutines() { world_->Routines().StopAll(this); }

void Component::Invoke(const std::string& name, float delay, std::function<void()> call)
{
    world_->Invokes().Add(this, name, delay, 0.0f, false, std::move(call));
}

void Component::InvokeRepeating(const std::string& name, float delay, float rate, std::function<void()> call)
{
    world_->Invokes().Add(this, name, delay, rate, true, std::move(call));
}

// A null name stands for every call of this component, whatever its name.
void Component::CancelInvoke(const std::string& name) { world_->Invokes().Cancel(this, &name); }
void Component::CancelInvoke() { world_->Invokes().Cancel(this, nullptr); }
bool Component::IsInvoking(const std::string& name) const { return world_->Invokes().Has(this, &name); }
bool Component::IsInvoking() const { return world_->Invokes().Has(this, nullptr); }

}
