#pragma once

#include "UI/MenuBase.h"

#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

// The menu of the headset role: each button's highlight follows whether its
// panel is active.
class MRMenu : public MenuBase {
public:
    engine::Ref<engine::SceneObject> persoHighlight;
    engine::Ref<engine::SceneObject> axsHighlight;
    engine::Ref<engine::SceneObject> organizerHighlight;
    engine::Ref<engine::SceneObject> persoPanel;
    engine::Ref<engine::SceneObject> axsPanel;
    engine::Ref<engine::SceneObject> organizerPanel;

protected:
    void Update() override;
};
