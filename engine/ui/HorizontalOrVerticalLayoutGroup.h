#pragma once

#include "engine/ui/LayoutGroup.h"

namespace engine::ui {

// A row or a column of children, `spacing` apart (negative overlaps them).
// Along the main axis, sizes lerp from min to preferred when the rect is
// too small, and the surplus goes to flexible children (force-expand makes
// every child at least flexible 1); without flexible children the row is
// placed by the child alignment. With control of the child size off, a
// child keeps its size and sits in its cell by the alignment.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing { 0.0f };
    bool childControlWidth { false };
    bool childControlHeight { false };
    bool childForceExpandWidth { true };
    bool childForceExpandHeight { true };

protected:
    void CalcAlongAxis(int axis, bool isVertical);
    void SetChildrenAlongAxis(int axis, bool isVertical);

private:
    void ChildSizes(RectTransform& child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred, float& flexible) const;
};

}
