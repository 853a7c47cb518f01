#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class SceneObject;
namespace ui {
class CanvasGroup;
}
}

class CarOptimizationUI;
class ModificationMaskUI;
class VersionMenu;

// Base of the side panels (configurator, accessories, selling points, share,
// trunk organiser). A panel fades its content in and out, plays its mask
// animation, and moves the texture overlay and the version bar aside while
// it is open.
//
// Derived panels override the three virtual steps (creation, Show, Hide) and
// run the base step inside their own; callers always go through the derived
// panel's override.
//
// A panel is hidden (content inactive, alpha 0, no hits) until its first
// Show. Fades are never stopped: a Show or Hide that finds the panel in the
// wrong state for a fade (already shown, still fading) changes nothing but
// the mask and the overlay.
class FrameUI : public engine::Component {
public:
    virtual void Show();
    virtual void Hide();

    engine::Ref<ModificationMaskUI> modificationMaskUI;
    engine::Ref<engine::SceneObject> mainUI;
    engine::Ref<engine::ui::CanvasGroup> mainCanvasGroup;
    // Cleared by the fade routine when it ends; Show and Hide do not store it.
    engine::RoutineHandle displayRoutine;
    engine::Ref<CarOptimizationUI> carOptimizationUI;
    engine::Ref<VersionMenu> versionMenu;

protected:
    // Creation step: hides the panel and finds its mask among the children.
    void Awake() override;

    engine::Routine DisplayRoutine(bool display);

private:
    // The mask, taken from the children (inactive ones included) when unset.
    ModificationMaskUI* Mask();
};
