#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
namespace ui {
class CanvasGroup;
class Text;
}
}

// The badge that shows the AR scale in percent while the user pinches. Each
// SetScale keeps it up a little longer: it fades in while kept up and out
// about ten frames after the last change.
class DisplayScale : public engine::Component {
public:
    // The text becomes the percentage and a "%".
    void SetScale(int percent);

    engine::Ref<engine::ui::Text> scaleTextUi;
    // Scene references the badge does not read.
    engine::Ref<engine::SceneObject> realScaleButton;
    engine::Ref<engine::SceneObject> background;
    // Taken from the badge's own object when it is first enabled, at opacity 0.
    engine::Ref<engine::ui::CanvasGroup> canvasGroup;
    float timeToDisplay { 0.0f };

protected:
    void OnEnable() override;
    void Update() override;

private:
    bool groupTaken_ { false };
};
