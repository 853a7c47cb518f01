/*
 * Chooses at the start of a drag whether this view or the outer one handles it, and sends the
 * later events the same way.
 */
#include "UI/ScrollRectNested.h"

#include <cmath>

// The outer view is named, not searched for: the base's own hand-over to
// the nearest drag handler above stays off.
ScrollRectNested::ScrollRectNested()
{
    passCrossDragsToParent = false;
}

void ScrollRectNested::OnInitializePotentialDrag(engine::ui::PointerEventData& data)
{
    if (auto* parent = parentScrollRect.Get()) {
        // Both views are prepared, since the drag's direction is not known yet.
        parent->OnInitializePotentialDrag(data);
    }
    ScrollRect::OnInitializePotentialDrag(data);
}

void ScrollRectNested::OnBeginDrag(engine::ui::PointerEventData& data)
{
    const engine::Vec2 moved = data.position - data.pressPosition;
    const float dx = std::abs(moved.x), dy = std::abs(moved.y);
    // With horizontal off, a move of (12, 3) goes to the outer view; equal distances stay here.
    routeToParent = (!horizontal && dx > dy) || (!vertical && dx < dy);
    if (!ToParent([&](ScrollRect& parent) { parent.OnBeginDrag(data); })) {
        ScrollRect::OnBeginDrag(data);
    }
}

void ScrollRectNested::OnDrag(engine::ui::PointerEventData& data)
{
    if (!ToParent([&](ScrollRect& parent) { parent.OnDrag(data); })) {
        ScrollRect::OnDrag(data);
    }
}

void ScrollRectNested::OnEndDrag(engine::ui::PointerEventData& data)
{
    if (!ToParent([&](ScrollRect& parent) { parent.OnEndDrag(data); })) {
        ScrollRect::OnEndDrag(data);
    }
    // Cleared last, because ToParent reads it to deliver the end event.
    routeToParent = false;
}
