#pragma once

#include "engine/core/Component.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine::ui {

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes its own rect to the min or preferred size of its content (a
// layout group's or a text's), per axis.
class ContentSizeFitter : public Component, public ILayoutController {
public:
    FitMode horizontalFit { FitMode::Unconstrained };
    FitMode verticalFit { FitMode::Unconstrained };

    void SetLayout(int axis) override;
    bool IsSelfController() const override { return true; }
};

}
