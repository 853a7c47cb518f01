#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/EventInterfaces.h"

namespace engine::ui {

class RectTransform;

// A list of panels (the active children of `content`) of which one sits
// centred; a swipe moves to the neighbour, a longer drag to the nearest
// panel, and the list then settles with a panel centred. The view places
// the panels itself, one step (first panel's size + spacing) apart.
// In endless mode the panels wrap: past the last comes the first again,
// and each panel is put on the slot nearest to the view.
//
//   frame      | position (in panels)              | event
//   -----------+-----------------------------------+----------------------------
//   drag       | start - pointer travel / step     |
//   release    | target = nearest, or the neighbour| (swipe >= swipeThreshold px)
//   settling   | moves toward target (snapSpeed/s) |
//   settled    | = target                          | panelCentered(new, previous)
//                                                     when the centred panel changed
class ScrollSnap : public Component, public IInitializePotentialDragHandler, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
public:
    // The panels' parent; the first child object's rect when unset.
    Ref<RectTransform> content;
    bool horizontal { true };
    float spacing { 0.0f };
    bool endless { false };
    // Travel in pixels past which a release goes to the neighbour.
    float swipeThreshold { 40.0f };
    // Fraction of the remaining distance covered per second, exponentially.
    float snapSpeed { 12.0f };
    // Hand cross-axis drags to the drag handler above.
    bool passCrossDragsToParent { true };
    // (centred panel, previously centred panel); listeners may destroy the list.
    Event<int, int> panelCentered;

    int PanelCount() const;
    // The panel centred now (the logical index in endless mode).
    int CurrentPanel() const { return current_; }
    bool IsSettling() const { return settling_; }
    bool IsDragging() const { return dragging_; }
    // The scroll position in panels (0 = first panel centred).
    float Position() const { return position_; }
    void GoToPanel(int index, bool instant = false);
    void NextPanel();
    void PreviousPanel();
    // Places the panels again after their number or size changed.
    void Refresh();

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

protected:
    void Awake() override;
    void Update() override;

private:
    RectTransform* Content() const;
    float Step() const;
    int Wrap(int index) const;
    void Place();
    void Settle();

    float position_ { 0.0f };
    float target_ { 0.0f };
    float dragStartPosition_ { 0.0f };
    int dragStartPanel_ { 0 };
    int current_ { 0 };
    bool dragging_ { false };
    bool settling_ { false };
    bool routeToParent_ { false };
};

}
