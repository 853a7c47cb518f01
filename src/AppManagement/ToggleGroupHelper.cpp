/*
 * Puts a group of toggles and two lists of objects into their starting state, index 0 on and the
 * rest off, and tells which toggle is on now.
 */
#include "AppManagement/ToggleGroupHelper.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Toggle.h"

namespace {

void ActivateOnlyFirst(const std::vector<engine::Ref<engine::SceneObject>>& objects)
{
    for (size_t i = 0; i < objects.size(); ++i) {
        // An unset entry is skipped but keeps its index, so with entry 0 unset no object is
        // activated.
        if (auto* object = objects[i].Get()) {
            object->SetActive(i == 0);
        }
    }
}

}

void ToggleGroupHelper::Start()
{
    for (size_t i = 0; i < toggles.size(); ++i) {
        if (auto* toggle = toggles[i].Get()) {
            toggle->SetIsOn(i == 0);
        }
    }
    ActivateOnlyFirst(switchingObjects);
    ActivateOnlyFirst(chackMarksObjects);
}

int ToggleGroupHelper::GetOnToggleId() const
{
    for (size_t i = 0; i < toggles.size(); ++i) {
        if (auto* toggle = toggles[i].Get(); toggle && toggle->IsOn()) {
            return static_cast<int>(i);
        }
    }
    return 0;
}
