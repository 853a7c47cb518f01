#pragma once

namespace engine::ui {

class RectTransform;

// The layout pass over one tree of rects.
//
// Pass 1 (horizontal sizes): children before parents, every layout element
//         computes its min, preferred and flexible width.
// Pass 2 (horizontal layout): parents before children, fitters size their
//         own rect and layout groups place their children along x.
// Pass 3 and 4: the same for the vertical axis, so that heights may depend
//         on the widths just set (wrapped text).
// Pass 5: every rect writes its Transform, then rects whose size changed
//         since the last pass raise sizeChanged.
class LayoutRebuilder {
public:
    static void Rebuild(RectTransform& root);
    // The sizes the layout pass would give one rect, from its components.
    static void ComputeElementSizes(RectTransform& rect, int axis);
    static float Min(RectTransform& rect, int axis);
    static float Preferred(RectTransform& rect, int axis);
    static float Flexible(RectTransform& rect, int axis);
};

}
