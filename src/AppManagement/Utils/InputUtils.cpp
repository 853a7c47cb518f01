/*
 * Reads touches from the current world's input and tells whether a screen point lies over the UI.
 * Counting and indexing share one test for active touches, so indexes from 0 to the count less one
 * are the ones that find a touch. Without a world or touch support there are no touches.
 */
#include "AppManagement/Utils/InputUtils.h"

#include "engine/core/World.h"
#include "engine/ui/EventSystem.h"

namespace Utils {

namespace {
const engine::Input* Touchscreen()
{
    auto* world = engine::World::Current();
    if (!world || !world->GetInput().touchSupported) {
        return nullptr;
    }
    return &world->GetInput();
}
}

bool Input::IsActiveTouchPhase(engine::TouchPhase phase)
{
    return phase == engine::TouchPhase::Began || phase == engine::TouchPhase::Moved || phase == engine::TouchPhase::Stationary;
}

int Input::GetActiveTouchCount()
{
    auto* input = Touchscreen();
    if (!input) {
        return 0;
    }
    int count = 0;
    for (auto& t : input->Touches()) {
        count += IsActiveTouchPhase(t.phase) ? 1 : 0;
    }
    return count;
}

bool Input::TryGetTouchData(int index, TouchData& data)
{
    // Cleared first, so a caller that gets false is not left with data from an earlier call.
    data = TouchData {};
    auto* input = Touchscreen();
    if (index < 0 || !input) {
        return false;
    }
    // The index counts active touches and not list places: with phases Ended, Moved, Began, index
    // 0 gives the Moved touch.
    int seen = 0;
    for (auto& t : input->Touches()) {
        if (!IsActiveTouchPhase(t.phase)) {
            continue;
        }
        if (seen == index) {
            data.position = t.position;
            data.phase = t.phase;
            return true;
        }
        ++seen;
    }
    return false;
}

bool Input::IsTouchOverUI(engine::Vec2 screenPosition)
{
    auto* world = engine::World::Current();
    auto* events = world ? engine::ui::EventSystem::Current(*world) : nullptr;
    // Without a world or an event system the answer is false.
    return events && events->IsPointerOverUI(screenPosition);
}

}
