#pragma once

namespace engine::ui {

// The layout pass asks these of every component on a widget. Axis 0 is
// horizontal, 1 vertical. A negative value means "no opinion"; among the
// components that give a value, the highest priority wins.
class ILayoutElement {
public:
    virtual ~ILayoutElement() = default;
    virtual float MinSize(int axis) { (void)axis; return -1.0f; }
    virtual float PreferredSize(int axis) { (void)axis; return -1.0f; }
    virtual float FlexibleSize(int axis) { (void)axis; return -1.0f; }
    virtual int LayoutPriority() const { return 0; }
    // Called before the sizes of an axis are read, children first.
    virtual void CalculateLayoutInput(int axis) { (void)axis; }
};

// A component that sets rect sizes and positions in the layout pass:
// a self controller sets its own rect, a group its children's.
class ILayoutController {
public:
    virtual ~ILayoutController() = default;
    virtual void SetLayout(int axis) = 0;
    virtual bool IsSelfController() const { return false; }
};

}
