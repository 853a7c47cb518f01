#include "engine/core/Runtime.h"

#include "engine/core/World.h"

namespace engine {

void Runtime::Step(float deltaSeconds) { StepTicks(Time::ToTicks(deltaSeconds)); }

void Runtime::StepTicks(int64_t deltaTicks)
{
    World::Scope scope(world_);
    World& w = world_;
    w.inFrame_ = true;
    const int64_t clocked = w.time_.captureFramerate > 0 ? Time::TicksPerSecond / w.time_.captureFramerate : deltaTicks;
    w.time_.BeginFrame(clocked < 0 ? 0 : clocked);

    // 1. Input.
    w.queue_.Drain();
    w.services_.PollInput();
    w.input_.BeginFrame();

    // 2. Physics steps.
    while (w.time_.TakeFixedStep()) {
        w.RunPendingStarts();
        w.RunStep(0);
        w.services_.PhysicsStep(w.time_.fixedDeltaTime());
    }

    // 3. Frame steps.
    w.RunPendingStarts();
    w.RunStep(1);

    // 4. Routines and delayed calls.
    w.routines_->RunFramePass();
    w.invoker_->RunDue();

    // 5. Late steps. What the frame steps and routines enabled starts first.
    w.RunPendingStarts();
    w.RunStep(2);

    // 6. Rendering.
    w.services_.RenderFrame();

    // 7. End-of-frame routines.
    w.routines_->RunEndOfFramePass();

    // 8. Deferred destruction.
    w.ProcessDestroyQueue();
    w.inFrame_ = false;
    w.scenes_->ProcessPendingLoad();
    if (w.prefs_.IsDirty()) {
        w.prefs_.Save();
    }
}

}
