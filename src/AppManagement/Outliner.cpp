/*
 * Runs each object's outline pulse as a coroutine and keeps the handle in a list, so that a new
 * request can stop the running pulse before it starts another. The coroutine sets the width in
 * fixed time steps and rechecks its outline after each wait, since the component may be gone by
 * then.
 */
#include "AppManagement/Outliner.h"

#include "engine/core/Log.h"
#include "engine/render/Outline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

void Outliner::OutlineEffect(engine::SceneObject* axsObject, bool activate)
{
    if (!axsObject) {
        return;
    }
    engine::Log::Info(axsObject->Name() + " start outline effect.");
    std::erase_if(outlineRoutineList, [](const Entry& e) { return !e.object; });
    auto entry = std::find_if(outlineRoutineList.begin(), outlineRoutineList.end(), [&](const Entry& e) { return e.object.Get() == axsObject; });
    if (entry == outlineRoutineList.end()) {
        // A stop request for an object with no entry does nothing.
        if (activate) {
            outlineRoutineList.push_back({ engine::Ref<engine::SceneObject>(axsObject),
                                           StartRoutine(AxsOutineEffectRoutine(engine::Ref<engine::SceneObject>(axsObject), outlineDuration, outlineFrequency)) });
        }
        return;
    }
    // The old pulse has to stop first, or two routines would write the same width in turn.
    if (entry->routine) {
        StopRoutine(entry->routine);
    }
    // The entry outlives a stop with an empty handle, and the next activation reuses it.
    entry->routine = {};
    if (activate) {
        entry->routine = StartRoutine(AxsOutineEffectRoutine(entry->object, outlineDuration, outlineFrequency));
    }
}

bool Outliner::HasEntry(const engine::SceneObject* axsObject) const
{
    return std::any_of(outlineRoutineList.begin(), outlineRoutineList.end(), [&](const Entry& e) { return e.object && e.object.Get() == axsObject; });
}

engine::Routine Outliner::AxsOutineEffectRoutine(engine::Ref<engine::SceneObject> axsObject, float duration, float frequency)
{
    if (!axsObject) {
        co_return;
    }
    auto* outline = axsObject->GetComponent<engine::Outline>();
    if (!outline) {
        outline = &axsObject->AddComponent<engine::Outline>();
    }
    engine::Ref<engine::Outline> held(outline);
    held->color = outlineColor;
    const float twoPi = 2.0f * std::numbers::pi_v<float>;
    for (float t = 0.0f; t < duration; t += outlineStep) {
        if (!held) {
            co_return;
        }
        // The -0.25 shift starts the sine at its lowest point. At frequency 2, t = 0 gives width
        // 0, t = 0.25 gives the full 10, and t = 0.5 is back at 0.
        held->width = (std::sin(twoPi * (t * frequency - 0.25f)) * 0.5f + 0.5f) * outlineMaxWidth;
        co_await engine::Seconds { outlineStep };
    }
    if (held) {
        held->width = 0.0f;
    }
}
