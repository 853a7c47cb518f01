#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine::ui {

// Group opacity of a part of a widget tree. Alpha multiplies down the tree;
// blocksRaycasts false lets pointers pass through the group's widgets (an
// alpha of 0 alone still blocks); interactable false turns the group's
// buttons, toggles and sliders inert. ignoreParentGroups stops the
// combination with the groups above.
class CanvasGroup : public Component {
public:
    float alpha { 1.0f };
    bool blocksRaycasts { true };
    bool interactable { true };
    bool ignoreParentGroups { false };

    // The combined values at an object, from the enabled groups on it and
    // above it, up to its root canvas.
    static float EffectiveAlpha(const SceneObject& object);
    static bool BlocksRaycasts(const SceneObject& object);
    static bool Interactable(const SceneObject& object);
};

// A tween of the group's alpha on scaled time (see engine::Tween); it writes
// nothing once the group is gone.
Routine FadeAlpha(Ref<CanvasGroup> group, float duration, float from, float to);

}
