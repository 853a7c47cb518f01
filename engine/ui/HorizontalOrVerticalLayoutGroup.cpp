/*
 * Measures and places the children of a row or a column, one axis per call. CalcAlongAxis gathers
 * the children's sizes into the group's totals, and SetChildrenAlongAxis reads them back to share
 * out the rect along the main axis, so that axis must be measured before it is placed. Both passes
 * take child sizes from ChildSizes, which keeps them in agreement.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace engine::ui {

void HorizontalOrVerticalLayoutGroup::ChildSizes(
    RectTransform& child, int axis, bool controlSize, bool forceExpand, float& min, float& preferred, float& flexible) const
{
    // An uncontrolled child reports its present size as both min and preferred, so the later lerp
    // between the two can't change it.
    if (!controlSize) {
        min = preferred = child.GetRect().Size()[axis];
        flexible = 0.0f;
    } else {
        min = child.Layout().min[axis];
        preferred = child.Layout().preferred[axis];
        flexible = child.Layout().flexible[axis];
    }
    if (forceExpand) {
        flexible = std::max(flexible, 1.0f);
    }
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int axis, bool isVertical)
{
    float pad = PaddingTotal(axis);
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float totalMin = pad, totalPreferred = pad, totalFlexible = 0.0f;
    // True on the cross axis: for a row that is axis 1, for a column axis 0. There the largest
    // child decides the total; on the main axis the sizes add up.
    bool alongOther = isVertical != (axis == 1);
    auto children = Children();
    for (auto* child : children) {
        float mn, pref, flex;
        ChildSizes(*child, axis, controlSize, forceExpand, mn, pref, flex);
        if (alongOther) {
            totalMin = std::max(mn + pad, totalMin);
            totalPreferred = std::max(pref + pad, totalPreferred);
            totalFlexible = std::max(flex, totalFlexible);
        } else {
            totalMin += mn + spacing;
            totalPreferred += pref + spacing;
            totalFlexible += flex;
        }
    }
    // The loop adds a gap after each child, one too many. Three children of 100 with spacing 10
    // and padding 20 reach 350, then 340 here. With no children there is no gap to take back.
    if (!alongOther && !children.empty()) {
        totalMin -= spacing;
        totalPreferred -= spacing;
    }
    SetTotals(axis, totalMin, std::max(totalMin, totalPreferred), totalFlexible);
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int axis, bool isVertical)
{
    auto* self = Self();
    if (!self) {
        return;
    }
    float size = self->GetRect().Size()[axis];
    bool controlSize = axis == 0 ? childControlWidth : childControlHeight;
    bool forceExpand = axis == 0 ? childForceExpandWidth : childForceExpandHeight;
    float alignment = AnchorFractions(childAlignment)[axis];
    bool alongOther = isVertical != (axis == 1);
    float inner = size - PaddingTotal(axis);
    auto children = Children();

    if (alongOther) {
        for (auto* child : children) {
            float mn, pref, flex;
            ChildSizes(*child, axis, controlSize, forceExpand, mn, pref, flex);
            // With inner 80, min 20 and preferred 50, a rigid child gets 50 and a flexible one the
            // full 80.
            float required = std::clamp(inner, mn, flex > 0.0f ? size : pref);
            float start = StartOffset(axis, required);
            if (controlSize) {
                SetChildAlongAxis(*child, axis, start, required);
            } else {
                float inCell = (required - child->GetRect().Size()[axis]) * alignment;
                SetChildPositionAlongAxis(*child, axis, start + inCell);
            }
        }
        return;
    }

    float pos = PaddingStart(axis);
    float flexMultiplier = 0.0f;
    float surplus = size - total_[1][axis];
    // Surplus goes out per unit of flexibility: size 400, preferred 300 and total flexible 2 give
    // 50 a unit.
    if (surplus > 0.0f) {
        if (total_[2][axis] == 0.0f) {
            // The total includes the padding and StartOffset subtracts it again, so it is taken
            // off first.
            pos = StartOffset(axis, total_[1][axis] - PaddingTotal(axis));
        } else {
            flexMultiplier = surplus / total_[2][axis];
        }
    }
    float minMaxLerp = 0.0f;
    // Min 100, preferred 300 and size 200 give 0.5, halfway for each child. Equal totals would
    // divide by zero, so the factor stays 0.
    if (total_[0][axis] != total_[1][axis]) {
        minMaxLerp = Math::Clamp01((size - total_[0][axis]) / (total_[1][axis] - total_[0][axis]));
    }
    for (auto* child : children) {
        float mn, pref, flex;
        ChildSizes(*child, axis, controlSize, forceExpand, mn, pref, flex);
        float childSize = Math::Lerp(mn, pref, minMaxLerp) + flex * flexMultiplier;
        if (controlSize) {
            SetChildAlongAxis(*child, axis, pos, childSize);
        } else {
            float inCell = (childSize - child->GetRect().Size()[axis]) * alignment;
            SetChildPositionAlongAxis(*child, axis, pos + inCell);
        }
        // Steps by the cell size, even where the child keeps a different size of its own.
        pos += childSize + spacing;
    }
}

}
