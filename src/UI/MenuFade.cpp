/*
 * Fades a menu's opacity group over several frames, or sets it in one step. The caller's handle is
 * held by reference, so it must outlive the fade.
 */
#include "UI/MenuFade.h"

#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

engine::Routine FadeMenuGroup(engine::World& world, engine::Ref<engine::ui::CanvasGroup> group, bool display, engine::RoutineHandle& handle)
{
    if (!group || (display && group->alpha > 0.0f) || (!display && group->alpha < 1.0f)) {
        handle.Reset();
        co_return;
    }
    const float start = group->alpha;
    const float end = display ? 1.0f : 0.0f;
    for (float t = 0.0f; t < 1.0f; t += world.GetTime().deltaTime() * 3.0f) {
        // The group may have gone during the wait, so it is tested again each frame.
        if (!group) {
            handle.Reset();
            co_return;
        }
        group->alpha = start + std::clamp(t, 0.0f, 1.0f) * (end - start);
        co_await engine::EndOfFrame {};
    }
    if (auto* g = group.Get()) {
        g->blocksRaycasts = display;
        // The loop stops once t reaches 1, without writing that step, so the exact end value is
        // set here.
        g->alpha = end;
    }
    handle.Reset();
}

void SetMenuGroup(engine::ui::CanvasGroup* group, bool display)
{
    if (group) {
        group->blocksRaycasts = display;
        group->alpha = display ? 1.0f : 0.0f;
    }
}
