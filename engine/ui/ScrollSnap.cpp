/*
 * Lays out panels in a row or column around position_, a fractional panel index that names the
 * centred spot. A drag changes position_ directly, while GoToPanel and the end of a drag set
 * target_ and settling_, and Update eases position_ towards that target. Place turns the index
 * into anchored positions, and Settle ends the motion and raises panelCentered. In an endless list
 * position_ and target_ may run past the panel count, and Wrap maps them back to a panel.
 */
#include "engine/ui/ScrollSnap.h"

#include "engine/core/World.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine::ui {

void ScrollSnap::Awake() { Place(); }

RectTransform* ScrollSnap::Content() const
{
    if (auto* c = content.Get()) {
        return c;
    }
    auto* first = Owner().Child(0);
    return first ? first->GetComponent<RectTransform>() : nullptr;
}

namespace {
// Panel indices count only active children with a rect, so hiding one shifts the indices after it.
std::vector<RectTransform*> Panels(RectTransform* content)
{
    std::vector<RectTransform*> out;
    if (!content) {
        return out;
    }
    for (auto* child : content->Owner().ChildrenSnapshot()) {
        if (auto* rt = child->GetComponent<RectTransform>(); rt && child->ActiveSelf()) {
            out.push_back(rt);
        }
    }
    return out;
}
}

int ScrollSnap::PanelCount() const { return static_cast<int>(Panels(Content()).size()); }

// The first panel's size stands for all of them, so the spacing is even only when panels are
// equally long.
float ScrollSnap::Step() const
{
    auto panels = Panels(Content());
    if (panels.empty()) {
        return 0.0f;
    }
    return panels[0]->GetRect().Size()[horizontal ? 0 : 1] + spacing;
}

int ScrollSnap::Wrap(int index) const
{
    int n = PanelCount();
    if (n <= 0) {
        return 0;
    }
    // The remainder keeps the sign of the index in C++, hence the second step: with 5 panels, -1
    // becomes 4 and 7 becomes 2.
    return ((index % n) + n) % n;
}

void ScrollSnap::Place()
{
    auto panels = Panels(Content());
    float step = Step();
    int n = static_cast<int>(panels.size());
    int axis = horizontal ? 0 : 1;
    // Horizontal lists run left to right, vertical ones top to bottom.
    float sign = horizontal ? 1.0f : -1.0f;
    for (int k = 0; k < n; ++k) {
        float slot = static_cast<float>(k);
        if (endless) {
            // Picks the copy of panel k nearest to position_. With 5 panels and position_ 4.6,
            // panel 0 gets slot 5 and sits 0.4 steps after the centre, which closes the ring.
            slot = static_cast<float>(k) + static_cast<float>(n) * std::nearbyint((position_ - static_cast<float>(k)) / static_cast<float>(n));
        }
        auto* p = panels[k];
        // With both anchors in the middle, positions count from the content's centre, so offset 0
        // is the centred slot.
        p->SetAnchors({ 0.5f, 0.5f }, { 0.5f, 0.5f });
        Vec2 pos = p->AnchoredPosition();
        pos[axis] = sign * (slot - position_) * step;
        pos[1 - axis] = 0.0f;
        p->SetAnchoredPosition(pos);
    }
}

void ScrollSnap::Refresh()
{
    if (!endless) {
        // Brings the position back into range after panels went away: 4 becomes 2 when three are
        // left.
        position_ = std::clamp(position_, 0.0f, static_cast<float>(std::max(0, PanelCount() - 1)));
    }
    Place();
}

void ScrollSnap::GoToPanel(int index, bool instant)
{
    int n = PanelCount();
    if (n == 0) {
        return;
    }
    if (endless) {
        // The nearest slot showing that panel.
        float base = std::nearbyint(position_);
        // Takes the shorter way round. With 5 panels, going from 4 to 0 gives -4, which becomes 1,
        // so the target is 5 and the list moves one step on.
        int delta = Wrap(index) - Wrap(static_cast<int>(base));
        if (delta > n / 2) {
            delta -= n;
        } else if (delta < -(n / 2)) {
            delta += n;
        }
        target_ = base + static_cast<float>(delta);
    } else {
        target_ = static_cast<float>(std::clamp(index, 0, n - 1));
    }
    settling_ = true;
    if (instant) {
        position_ = target_;
        // An instant jump raises panelCentered before this call returns, if the panel changed.
        Settle();
    }
}

// Counts from the target, not the current position, so two quick calls ask for the panel two
// further on.
void ScrollSnap::NextPanel() { GoToPanel(static_cast<int>(std::nearbyint(target_)) + 1); }
void ScrollSnap::PreviousPanel() { GoToPanel(static_cast<int>(std::nearbyint(target_)) - 1); }

void ScrollSnap::OnInitializePotentialDrag(PointerEventData&) { settling_ = false; }

void ScrollSnap::OnBeginDrag(PointerEventData& data)
{
    Vec2 d = data.position - data.pressPosition;
    bool cross = horizontal ? std::abs(d.y) > std::abs(d.x) : std::abs(d.x) > std::abs(d.y);
    // If no handler is found above, the list takes the cross-axis drag itself.
    SceneObject* parent = passCrossDragsToParent && cross ? ExecuteEvents::FindHandler<IDragHandler>(Owner().Parent()) : nullptr;
    routeToParent_ = parent != nullptr;
    if (routeToParent_) {
        ExecuteEvents::Execute<IBeginDragHandler>(parent, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        // The list keeps its place.
        settling_ = true;
        target_ = std::nearbyint(position_);
        return;
    }
    dragging_ = true;
    settling_ = false;
    // Kept for OnEndDrag, which needs it to recognise a short swipe.
    dragStartPanel_ = static_cast<int>(std::nearbyint(position_));
    // The drag counts from the press, so the threshold's travel is not lost.
    float step = Step();
    float travel = horizontal ? d.x : -d.y;
    dragStartPosition_ = position_ + (step > 0.0f ? travel / step : 0.0f);
    OnDrag(data);
}

void ScrollSnap::OnDrag(PointerEventData& data)
{
    if (routeToParent_) {
        ExecuteEvents::Execute<IDragHandler>(ExecuteEvents::FindHandler<IDragHandler>(Owner().Parent()), [&](IDragHandler& h) { h.OnDrag(data); });
        return;
    }
    if (!dragging_) {
        return;
    }
    float step = Step();
    // A step of 0 or less gives no scale to turn travel into panels.
    if (step <= 0.0f) {
        return;
    }
    Vec2 d = data.position - data.pressPosition;
    float travel = horizontal ? d.x : -d.y;
    position_ = dragStartPosition_ - travel / step;
    if (!endless) {
        float last = static_cast<float>(std::max(0, PanelCount() - 1));
        // A bounded list can be pulled at most 0.3 of a panel past either end.
        position_ = std::clamp(position_, -0.3f, last + 0.3f);
    }
    Place();
}

void ScrollSnap::OnEndDrag(PointerEventData& data)
{
    if (routeToParent_) {
        ExecuteEvents::Execute<IEndDragHandler>(ExecuteEvents::FindHandler<IDragHandler>(Owner().Parent()), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        routeToParent_ = false;
        return;
    }
    if (!dragging_) {
        return;
    }
    dragging_ = false;
    Vec2 d = data.position - data.pressPosition;
    float travel = horizontal ? d.x : -d.y;
    int target = static_cast<int>(std::nearbyint(position_));
    // A swipe too short to reach the next panel still turns the page. From panel 2 to position 2.2
    // the nearest is 2, but a travel of -80 with a threshold of 50 makes the target 3. The
    // threshold is in the pointer's units.
    if (target == dragStartPanel_ && std::abs(travel) >= swipeThreshold) {
        target += travel < 0.0f ? 1 : -1;
    }
    if (!endless) {
        target = std::clamp(target, 0, std::max(0, PanelCount() - 1));
    }
    target_ = static_cast<float>(target);
    settling_ = true;
}

// Settling runs in the frame step, so the canvas draws this frame's position.
void ScrollSnap::Update()
{
    if (!settling_ || dragging_) {
        return;
    }
    float dt = GetWorld().GetTime().deltaTime();
    // Covers a share of the remaining distance; the cap at 1 keeps a long frame from overshooting.
    float k = std::min(1.0f, snapSpeed * dt);
    position_ += (target_ - position_) * k;
    // The easing only gets closer and closer, so the last bit is closed by hand to let the motion
    // end.
    if (std::abs(target_ - position_) < 0.001f) {
        position_ = target_;
        Settle();
        return;
    }
    Place();
}

void ScrollSnap::Settle()
{
    settling_ = false;
    Place();
    int centred = Wrap(static_cast<int>(std::nearbyint(position_)));
    if (centred != current_) {
        int previous = current_;
        // Updated before the event, so a listener that calls GoToPanel starts from the new state.
        // Settling on the same panel again raises nothing.
        current_ = centred;
        panelCentered.Invoke(centred, previous);
    }
}

}
