#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <vector>

namespace engine {
class SceneObject;
}

class FrameUI;
class MenuBase;

// Keeps the button that switches to AR on screen only when it makes sense:
// once the device's AR availability check has finished, in the 3D studio or
// AR, while no side panel and no open main menu covers the screen, and never
// while the portal display uses a second screen. The rule rests on the
// check's completion, not its answer: an unsupported device keeps the button,
// and entering AR there shows the AR problem report.
class ActivateARButton : public engine::Component {
public:
    engine::Ref<MenuBase> radialMenu;
    // Side panels that hide the button while their main part shows.
    std::vector<engine::Ref<FrameUI>> frames;
    engine::Ref<engine::SceneObject> mainUI;
    bool arAllowed { false };
    bool isInitDone { false };

protected:
    void Start() override;
    void Update() override;

private:
    bool ButtonWanted() const;
    engine::Routine CheckARAvailabilityRoutine();
    engine::RoutineHandle checkRoutine;
};
