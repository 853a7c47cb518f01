#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/UiTypes.h"

namespace engine::ui {

class RectTransform;

enum class MovementType { Unrestricted, Elastic, Clamped };

// A view that scrolls its content by dragging, springs back past the ends
// (elastic) and coasts after a release (inertia).
//
// Inside another scroll view, a drag that begins along an axis this view
// does not scroll (|dx| > |dy| with horizontal off, |dy| > |dx| with
// vertical off) goes to the outer view for its whole length. The four drag
// steps are virtual, so a derived view can route drags its own way.
//
//   frame        | dragging | content
//   -------------+----------+------------------------------------------------
//   begin drag   | true     | follows the pointer; past an end it stretches
//   drag         | true     | (rubber band) when Elastic, stops when Clamped
//   end drag     | false    | keeps the last velocity
//   later frames | false    | springs back (smooth time = elasticity), else
//                |          | coasts, velocity x decelerationRate per second
class ScrollRect : public Component,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    Ref<RectTransform> content;
    // The visible area; the view's own rect when unset.
    Ref<RectTransform> viewport;
    bool horizontal { true };
    bool vertical { true };
    MovementType movementType { MovementType::Elastic };
    float elasticity { 0.1f };
    bool inertia { true };
    float decelerationRate { 0.135f };
    // Hand cross-axis drags to the scroll view (or drag handler) above.
    bool passCrossDragsToParent { true };
    // Raised with the normalised position whenever the content moved.
    Event<Vec2> onValueChanged;

    Vec2 velocity { 0.0f };
    bool IsDragging() const { return dragging_; }
    bool IsRoutingToParent() const { return routeToParent_; }

    // 0 at the left (bottom) end, 1 at the right (top) end.
    Vec2 NormalizedPosition();
    void SetNormalizedPosition(Vec2 p);
    float HorizontalNormalizedPosition() { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() { return NormalizedPosition().y; }
    void StopMovement() { velocity = Vec2(0.0f); }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;

protected:
    void Update() override;
    // The nearest object above this one that takes drags, or null.
    SceneObject* ParentDragTarget() const;

private:
    RectTransform* View() const;
    // Content and view bounds, both in view-local coordinates.
    void Bounds(Rect& view, Rect& contentBounds) const;
    Vec2 CalculateOffset(Vec2 delta) const;
    bool PointerInView(const PointerEventData& data, Vec2& local) const;
    void SetContentPosition(Vec2 p);

    bool dragging_ { false };
    bool routeToParent_ { false };
    Vec2 pointerStart_ { 0.0f };
    Vec2 contentStart_ { 0.0f };
    Vec2 previousPosition_ { 0.0f };
    Vec2 lastNormalized_ { -1.0f };
};

}
