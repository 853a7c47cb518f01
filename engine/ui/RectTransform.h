#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/UiTypes.h"

#include <array>
#include <string>

namespace engine::ui {

// The rectangle of a widget, placed relative to its parent's rectangle.
//
// The anchors are fractions of the parent rect (min = max pins a point,
// min != max stretches); `anchoredPosition` is where the pivot sits
// relative to the anchor reference point; `sizeDelta` is the size beyond
// the anchors' span. Rotation and (negative) scale come from the object's
// Transform, whose local x and y this component owns: each setter, and each
// layout pass for whole trees, writes them from the anchors.
//
// Local rect coordinates are relative to the pivot, y up, in the units of
// the canvas (screen pixels on an unscaled overlay canvas).
class RectTransform : public Component {
public:
    // Makes a child widget object of `parent` with a RectTransform.
    static RectTransform& Create(SceneObject& parent, std::string name);

    // Anchoring.
    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    Vec2 Pivot() const { return pivot_; }
    Vec2 AnchoredPosition() const { return anchoredPosition_ + PendingMove(); }
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(Vec2 v);
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    void SetPivot(Vec2 v);
    void SetAnchoredPosition(Vec2 v);
    void SetSizeDelta(Vec2 v);
    // Edges of the rect relative to the anchor corners (lower-left and upper-right).
    Vec2 OffsetMin() const { return AnchoredPosition() - sizeDelta_ * pivot_; }
    Vec2 OffsetMax() const { return AnchoredPosition() + sizeDelta_ * (Vec2(1.0f) - pivot_); }
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Stretches to the parent with insets (left, bottom, right, top).
    void StretchToParent(Edges insets = {});
    // Axis 0 is horizontal, 1 vertical: makes the rect `size` long on that axis.
    void SetSizeWithCurrentAnchors(int axis, float size);

    // Geometry.
    // The rect in local coordinates (relative to the pivot).
    Rect GetRect() const;
    Vec2 Size() const { return GetRect().Size(); }
    RectTransform* ParentRect() const;
    // Corners in world space: bottom-left, top-left, top-right, bottom-right.
    std::array<Vec3, 4> GetWorldCorners();
    // A local point of this rect to world space and back (z of the plane 0).
    Vec3 LocalToWorld(Vec2 local);
    Vec2 WorldToLocal(Vec3 world);

    // Writes the Transform's local x and y from the anchors (z kept). A move
    // made through the Transform since the last write is kept: it becomes a
    // change of the anchored position, so scripts that move a widget by its
    // local position see it stay where they put it.
    void SyncTransform();

    // Raised after a layout pass in which the rect's size changed; not for
    // the first size a rect ever shows. Listeners may change layouts; the
    // change shows in the next pass.
    Event<RectTransform&> sizeChanged;

    // Filled by the layout pass: min, preferred and flexible size per axis.
    struct LayoutSizes {
        float min[2] { 0.0f, 0.0f };
        float preferred[2] { 0.0f, 0.0f };
        float flexible[2] { 0.0f, 0.0f };
    };
    const LayoutSizes& Layout() const { return layout_; }

private:
    friend class LayoutRebuilder;

    Vec2 anchorMin_ { 0.5f, 0.5f };
    Vec2 anchorMax_ { 0.5f, 0.5f };
    Vec2 pivot_ { 0.5f, 0.5f };
    Vec2 anchoredPosition_ { 0.0f, 0.0f };
    Vec2 sizeDelta_ { 100.0f, 100.0f };
    // The local x and y SyncTransform last wrote; unset before the first write.
    Vec2 syncedLocal_ { 0.0f, 0.0f };
    bool synced_ { false };

    // How far the Transform was moved since the last write.
    Vec2 PendingMove() const;
    // Folds that move into the anchored position.
    void AdoptTransformMove();

    // Layout.
    LayoutSizes layout_;
    Vec2 lastSize_ { 0.0f };
    bool sizeSeen_ { false };
};

}
