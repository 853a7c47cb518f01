/*
 * Resizes the object's own rect along one axis, taking the min or preferred size from the layout
 * data kept on its RectTransform.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/Component.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

void ContentSizeFitter::SetLayout(int axis)
{
    FitMode mode = axis == 0 ? horizontalFit : verticalFit;
    auto* rt = Owner().GetComponent<RectTransform>();
    if (mode == FitMode::Unconstrained || !rt) {
        return;
    }
    const auto& sizes = rt->Layout();
    rt->SetSizeWithCurrentAnchors(axis, mode == FitMode::MinSize ? sizes.min[axis] : sizes.preferred[axis]);
}

}
