#pragma once

#include "engine/core/Component.h"
#include "engine/ui/LayoutInterfaces.h"

namespace engine::ui {

// Overrides the sizes a layout group reads from a widget; a negative value
// keeps the widget's own. ignoreLayout takes the widget out of its group.
class LayoutElement : public Component, public ILayoutElement {
public:
    bool ignoreLayout { false };
    float minWidth { -1.0f };
    float minHeight { -1.0f };
    float preferredWidth { -1.0f };
    float preferredHeight { -1.0f };
    float flexibleWidth { -1.0f };
    float flexibleHeight { -1.0f };
    int layoutPriority { 1 };

    float MinSize(int axis) override { return axis == 0 ? minWidth : minHeight; }
    float PreferredSize(int axis) override { return axis == 0 ? preferredWidth : preferredHeight; }
    float FlexibleSize(int axis) override { return axis == 0 ? flexibleWidth : flexibleHeight; }
    int LayoutPriority() const override { return layoutPriority; }
};

}
