#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
namespace ui {
class Text;
}
}

// One numbered step of a step indicator, shown as done, current or to come.
class TimelineStep : public engine::Component {
public:
    void SetState(int currentStep);

    // 0-based; the looks show step + 1.
    int step { 0 };
    engine::Ref<engine::SceneObject> valid;
    engine::Ref<engine::SceneObject> normal;
    engine::Ref<engine::SceneObject> current;
    engine::Ref<engine::ui::Text> nbValid;
    engine::Ref<engine::ui::Text> nbNormal;
    engine::Ref<engine::ui::Text> nbCurrent;

protected:
    void Start() override;
};
