#pragma once

#include "AppManagement/Singleton.h"

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Color.h"

#include <vector>

// Draws the eye to an object for a moment: its outline swells and fades a
// few times, then vanishes. An accessory just switched on and the luggage
// of the boot pulse so. One pulse at most runs per object; starting it
// again restarts it from width 0.
class Outliner : public Singleton<Outliner> {
public:
    static constexpr engine::Color outlineColor { 0.925f, 0.396f, 0.156f, 1.0f };
    static constexpr float outlineDuration { 2.5f };
    static constexpr float outlineFrequency { 2.0f };
    static constexpr float outlineStep { 0.025f };
    static constexpr float outlineMaxWidth { 10.0f };

    // Starts (again) or stops the object's pulse; stopping leaves the
    // outline at the width it had.
    void OutlineEffect(engine::SceneObject* axsObject, bool activate);
    // The pulse: `frequency` swells a second for `duration` seconds, each
    // peaking a quarter period after it starts, then width 0.
    engine::Routine AxsOutineEffectRoutine(engine::Ref<engine::SceneObject> axsObject, float duration, float frequency);

    // Whether a pulse is recorded for the object (it may have ended).
    bool HasEntry(const engine::SceneObject* axsObject) const;

private:
    struct Entry {
        engine::Ref<engine::SceneObject> object;
        engine::RoutineHandle routine;
    };
    // Created on first use; entries of destroyed objects are dropped then.
    std::vector<Entry> outlineRoutineList;
};
