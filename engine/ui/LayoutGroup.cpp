/*
 * Shared tools of the layout groups: choosing which children take part, storing the totals, and
 * turning a distance from the top-left into anchors and an anchored position. Derived groups store
 * their totals through SetTotals and place children through the two static setters.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/Component.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

RectTransform* LayoutGroup::Self() const { return Owner().GetComponent<RectTransform>(); }

std::vector<RectTransform*> LayoutGroup::Children() const
{
    std::vector<RectTransform*> out;
    for (auto* child : Owner().ChildrenSnapshot()) {
        if (!child->ActiveSelf()) {
            continue;
        }
        auto* rt = child->GetComponent<RectTransform>();
        if (!rt) {
            continue;
        }
        if (auto* le = child->GetComponent<LayoutElement>(); le && le->IsEnabled() && le->ignoreLayout) {
            continue;
        }
        out.push_back(rt);
    }
    return out;
}

// With size 200, padding 10 on both sides, 100 required and fraction 0.5, the surplus of 80 gives
// 10 + 40 = 50. Content too long gives a negative surplus and may start before the padding.
float LayoutGroup::StartOffset(int axis, float requiredSpace) const
{
    auto* self = Self();
    float size = self ? self->GetRect().Size()[axis] : 0.0f;
    float surplus = size - PaddingTotal(axis) - requiredSpace;
    float frac = AnchorFractions(childAlignment)[axis];
    return PaddingStart(axis) + surplus * frac;
}

// Raises preferred to at least min, so total_[1] - total_[0] is not negative.
void LayoutGroup::SetTotals(int axis, float min, float preferred, float flexible)
{
    total_[0][axis] = min;
    total_[1][axis] = std::max(min, preferred);
    total_[2][axis] = flexible;
}

void LayoutGroup::SetChildAlongAxis(RectTransform& child, int axis, float pos, float size)
{
    Vec2 amin = child.AnchorMin(), amax = child.AnchorMax();
    // Both anchors meet on one edge, so the size delta set below is the size itself and no longer
    // depends on the parent's.
    amin[axis] = amax[axis] = axis == 0 ? 0.0f : 1.0f;
    child.SetAnchors(amin, amax);
    Vec2 sd = child.SizeDelta();
    sd[axis] = size;
    child.SetSizeDelta(sd);
    SetChildPositionAlongAxis(child, axis, pos);
}

void LayoutGroup::SetChildPositionAlongAxis(RectTransform& child, int axis, float pos)
{
    Vec2 amin = child.AnchorMin(), amax = child.AnchorMax();
    amin[axis] = amax[axis] = axis == 0 ? 0.0f : 1.0f;
    child.SetAnchors(amin, amax);
    float size = child.GetRect().Size()[axis];
    // The position refers to the pivot. On y, pos 10, size 40 and pivot 0.5 give -10 - 20 = -30.
    Vec2 ap = child.AnchoredPosition();
    // y runs down from the top edge inside a layout.
    ap[axis] = axis == 0 ? pos + size * child.Pivot().x : -pos - size * (1.0f - child.Pivot().y);
    child.SetAnchoredPosition(ap);
}

}
