#pragma once

#include "UI/FrameUI.h"

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <vector>

namespace engine {
class SceneObject;
namespace ui {
class Button;
}
}

// The boot organiser's side panel. Opening it moves the view to the car's
// boot and shows the demo menu; closing it brings the car and the view back.
// The headset role's car turn has no road in the phone and tablet build:
// rotationRoutine, savedRotation, rotationSpeed and hasBeenRotated are kept
// for it and never change here.
class BootOrganizerUIManager : public FrameUI {
public:
    void Show() override;
    void Hide() override;
    // Hides every sub-panel of uiToReset.
    void Reset();

    std::vector<engine::Ref<engine::SceneObject>> uiToReset;
    engine::Ref<engine::SceneObject> demoMenu;
    engine::Ref<engine::ui::Button> askConfiguratorButton;
    engine::RoutineHandle rotationRoutine;
    engine::Quat savedRotation { 1.0f, 0.0f, 0.0f, 0.0f };
    float rotationSpeed { 2.0f };
    bool hasBeenRotated { false };

protected:
    void Awake() override;
};
