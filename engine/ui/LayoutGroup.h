#pragma once

#include "engine/core/Component.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/UiTypes.h"

#include <vector>

namespace engine::ui {

class RectTransform;

// Base of the layout groups: places the active children of its object
// (those without an ignoring LayoutElement) inside its rect less padding,
// and reports its own min, preferred and flexible sizes from them.
// Children are placed from the top-left: a placed child's anchors become
// the parent's top-left corner.
class LayoutGroup : public Component, public ILayoutElement, public ILayoutController {
public:
    Edges padding;
    TextAnchor childAlignment { TextAnchor::UpperLeft };

    float MinSize(int axis) override { return total_[0][axis]; }
    float PreferredSize(int axis) override { return total_[1][axis]; }
    float FlexibleSize(int axis) override { return total_[2][axis]; }

protected:
    std::vector<RectTransform*> Children() const;
    RectTransform* Self() const;
    // Padding before and after along an axis (left/right, top/bottom).
    float PaddingStart(int axis) const { return axis == 0 ? padding.left : padding.top; }
    float PaddingTotal(int axis) const { return axis == 0 ? padding.left + padding.right : padding.top + padding.bottom; }
    // Where content `requiredSpace` long starts along an axis, by alignment.
    float StartOffset(int axis, float requiredSpace) const;
    void SetTotals(int axis, float min, float preferred, float flexible);
    // Places a child along one axis, `pos` from the top-left inner corner.
    static void SetChildAlongAxis(RectTransform& child, int axis, float pos, float size);
    static void SetChildPositionAlongAxis(RectTransform& child, int axis, float pos);

    float total_[3][2] {};
};

}
