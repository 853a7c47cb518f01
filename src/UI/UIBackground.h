#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <vector>

namespace engine {
class SceneObject;
namespace ui {
class CanvasGroup;
}
}

// The backdrop of the 2D screens: shown while a screen that needs it is up
// (or the 3D studio runs without its car view), faded out over about half a
// second when none does.
class UIBackground : public engine::Component {
public:
    engine::Ref<engine::SceneObject> ui;
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    engine::Ref<engine::SceneObject> carDisplayObject;
    std::vector<engine::Ref<engine::SceneObject>> alwaysDisplayObjects;
    engine::RoutineHandle disappearRoutine;

protected:
    void Update() override;

private:
    engine::Routine Disappear();
};
