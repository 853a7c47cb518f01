/*
 * Moves a content rect behind a view, by dragging or by its own motion. The drag handlers turn the
 * pointer into view-local coordinates and place the content; Update measures the velocity during a
 * drag and otherwise springs back or coasts with it. Both ask CalculateOffset how far the content
 * is past an end, and both write through SetContentPosition. OnBeginDrag chooses between this view
 * and an outer one, and that choice holds until OnEndDrag.
 */
#include "engine/ui/ScrollRect.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/RectTransform.h"

#include <cmath>

namespace engine::ui {

namespace {
// Maps a pull past the end to the stretch shown. It keeps the sign and nears viewSize without
// reaching it: a pull of 100 in a view of 100 shows (1 - 1 / 1.55) * 100, about 35.5.
float RubberDelta(float overStretching, float viewSize)
{
    if (viewSize <= 0.0f) {
        return 0.0f;
    }
    float s = overStretching < 0.0f ? -1.0f : 1.0f;
    return (1.0f - 1.0f / (std::abs(overStretching) * 0.55f / viewSize + 1.0f)) * viewSize * s;
}

// Critically damped spring towards target, as a UI spring-back wants.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt)
{
    // The floor keeps an elasticity of 0 from dividing by zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * dt;
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    // True when the step reached or crossed the target; landing on it exactly prevents swinging
    // past the end.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = dt > 0.0f ? (out - target) / dt : 0.0f;
    }
    return out;
}
}

RectTransform* ScrollRect::View() const
{
    if (auto* v = viewport.Get()) {
        return v;
    }
    return Owner().GetComponent<RectTransform>();
}

void ScrollRect::Bounds(Rect& view, Rect& bounds) const
{
    auto* v = View();
    auto* c = content.Get();
    view = v ? v->GetRect() : Rect {};
    // Without content the bounds equal the view, so no offset arises and nothing springs.
    if (!v || !c) {
        bounds = view;
        return;
    }
    Vec2 mn { INFINITY }, mx { -INFINITY };
    // Going through world space takes the content's own scale and rotation into account.
    for (auto& corner : c->GetWorldCorners()) {
        Vec2 p = v->WorldToLocal(corner);
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    // Content smaller than the view is treated as view-sized around its pivot.
    Vec2 size = mx - mn;
    Vec2 pivot = c->Pivot();
    // Content 60 high in a view of 100 has 40 extra; with pivot y 1 all of it goes below, so the
    // content rests at the top.
    for (int a = 0; a < 2; ++a) {
        float extra = view.Size()[a] - size[a];
        if (extra > 0.0f) {
            mn[a] -= extra * pivot[a];
            mx[a] += extra * (1.0f - pivot[a]);
        }
    }
    bounds = Rect::MinMax(mn, mx);
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const
{
    Vec2 offset { 0.0f };
    if (movementType == MovementType::Unrestricted) {
        return offset;
    }
    Rect view, bounds;
    Bounds(view, bounds);
    bool enabled[2] { horizontal, vertical };
    for (int a = 0; a < 2; ++a) {
        if (!enabled[a]) {
            continue;
        }
        float mn = bounds.Min()[a] + delta[a], mx = bounds.Max()[a] + delta[a];
        float minOffset = view.Min()[a] - mn;
        float maxOffset = view.Max()[a] - mx;
        if (minOffset < -0.001f) {
            offset[a] = minOffset;
        } else if (maxOffset > 0.001f) {
            offset[a] = maxOffset;
        }
    }
    return offset;
}

// Only converts the point: one outside the view succeeds too, so a drag can go on beyond the edge.
bool ScrollRect::PointerInView(const PointerEventData& data, Vec2& local) const
{
    auto* v = View();
    auto* canvas = Owner().GetComponentInParent<Canvas>();
    if (!v || !canvas) {
        return false;
    }
    auto world = canvas->RootCanvas().ScreenToPlane(data.position, *v);
    if (!world) {
        return false;
    }
    local = v->WorldToLocal(*world);
    return true;
}

SceneObject* ScrollRect::ParentDragTarget() const { return ExecuteEvents::FindHandler<IDragHandler>(Owner().Parent()); }

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data)
{
    // A press stops the coasting. The outer handler is told as well, because the drag's direction
    // is not known yet.
    velocity = Vec2(0.0f);
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(
        passCrossDragsToParent ? ParentDragTarget() : nullptr, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void ScrollRect::OnBeginDrag(PointerEventData& data)
{
    Vec2 d = data.position - data.pressPosition;
    // In a vertical-only view a start of (30, 10) is cross-axis. If no outer handler is found,
    // this view keeps the drag.
    bool crossAxis = (!horizontal && std::abs(d.x) > std::abs(d.y)) || (!vertical && std::abs(d.y) > std::abs(d.x));
    SceneObject* parent = passCrossDragsToParent && crossAxis ? ParentDragTarget() : nullptr;
    routeToParent_ = parent != nullptr;
    if (routeToParent_) {
        ExecuteEvents::Execute<IBeginDragHandler>(parent, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        return;
    }
    if (!content) {
        return;
    }
    // Counting from the press keeps the travel spent crossing the drag threshold.
    PointerEventData atPress = data;
    atPress.position = data.pressPosition;
    Vec2 local;
    if (!PointerInView(atPress, local)) {
        return;
    }
    pointerStart_ = local;
    contentStart_ = content->AnchoredPosition();
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data)
{
    if (routeToParent_) {
        ExecuteEvents::Execute<IDragHandler>(ParentDragTarget(), [&](IDragHandler& h) { h.OnDrag(data); });
        return;
    }
    if (!dragging_ || !content) {
        return;
    }
    Vec2 local;
    if (!PointerInView(data, local)) {
        return;
    }
    // Measured from the start of the drag, not summed per event, so clamping and rounding leave no
    // drift and the content returns with the pointer.
    Vec2 position = contentStart_ + (local - pointerStart_);
    Vec2 offset = CalculateOffset(position - content->AnchoredPosition());
    position += offset;
    if (movementType == MovementType::Elastic) {
        Rect view, bounds;
        Bounds(view, bounds);
        for (int a = 0; a < 2; ++a) {
            if (offset[a] != 0.0f) {
                // The position is at the end by now, and this puts back a reduced stretch. A pull
                // 100 too far in a view of 100 has offset -100 and ends 35.5 past the end.
                position[a] -= RubberDelta(offset[a], view.Size()[a]);
            }
        }
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data)
{
    if (routeToParent_) {
        ExecuteEvents::Execute<IEndDragHandler>(ParentDragTarget(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        routeToParent_ = false;
        return;
    }
    dragging_ = false;
}

// Drags, motion and SetNormalizedPosition all pass through here, so a locked axis holds for each
// of them.
void ScrollRect::SetContentPosition(Vec2 p)
{
    auto* c = content.Get();
    if (!c) {
        return;
    }
    Vec2 old = c->AnchoredPosition();
    if (!horizontal) {
        p.x = old.x;
    }
    if (!vertical) {
        p.y = old.y;
    }
    if (p != old) {
        c->SetAnchoredPosition(p);
    }
}

// Motion runs in the frame step, so the canvas draws this frame's position.
void ScrollRect::Update()
{
    auto* c = content.Get();
    if (!c) {
        return;
    }
    float dt = GetWorld().GetTime().unscaledDeltaTime();
    Vec2 offset = CalculateOffset(Vec2(0.0f));
    if (!dragging_ && (offset != Vec2(0.0f) || velocity != Vec2(0.0f)) && dt > 0.0f) {
        Vec2 position = c->AnchoredPosition();
        for (int a = 0; a < 2; ++a) {
            if (movementType == MovementType::Elastic && offset[a] != 0.0f) {
                float speed = velocity[a];
                position[a] = SmoothDamp(position[a], position[a] + offset[a], speed, elasticity, dt);
                // Small speeds are cut to zero, since decay alone would not bring them to rest.
                velocity[a] = std::abs(speed) < 1.0f ? 0.0f : speed;
            } else if (inertia) {
                // Raising to the power of dt makes the decay independent of the frame rate: at
                // 0.135, a velocity of 1000 falls to about 367 in half a second, however many
                // frames that takes.
                velocity[a] *= std::pow(decelerationRate, dt);
                if (std::abs(velocity[a]) < 1.0f) {
                    velocity[a] = 0.0f;
                }
                position[a] += velocity[a] * dt;
            } else {
                velocity[a] = 0.0f;
            }
        }
        if (movementType == MovementType::Clamped) {
            // The offset is taken for the planned move, so clamped content stops at the end within
            // the same frame.
            position += CalculateOffset(position - c->AnchoredPosition());
        }
        SetContentPosition(position);
    }
    if (dragging_ && inertia && dt > 0.0f) {
        Vec2 newVelocity = (c->AnchoredPosition() - previousPosition_) / dt;
        // Blends over several frames, so one uneven frame just before release does not decide the
        // throw. At dt 0.016 the new value weighs 0.16.
        velocity = velocity + (newVelocity - velocity) * std::min(1.0f, dt * 10.0f);
    }
    // Taken on dragged and undragged frames alike, so the next difference spans a single frame.
    previousPosition_ = c->AnchoredPosition();
    Vec2 n = NormalizedPosition();
    if (n != lastNormalized_) {
        lastNormalized_ = n;
        onValueChanged.Invoke(n);
    }
}

Vec2 ScrollRect::NormalizedPosition()
{
    Rect view, bounds;
    Bounds(view, bounds);
    Vec2 out { 0.0f };
    for (int a = 0; a < 2; ++a) {
        float hidden = bounds.Size()[a] - view.Size()[a];
        // Content that fits has no range to divide by, so the result is just one of the two ends.
        if (hidden <= 0.0f) {
            out[a] = bounds.Min()[a] > view.Min()[a] ? 1.0f : 0.0f;
            continue;
        }
        out[a] = (view.Min()[a] - bounds.Min()[a]) / hidden;
    }
    return out;
}

void ScrollRect::SetNormalizedPosition(Vec2 p)
{
    auto* c = content.Get();
    if (!c) {
        return;
    }
    Rect view, bounds;
    Bounds(view, bounds);
    Vec2 position = c->AnchoredPosition();
    for (int a = 0; a < 2; ++a) {
        float hidden = bounds.Size()[a] - view.Size()[a];
        if (hidden <= 0.0f) {
            continue;
        }
        // The inverse of NormalizedPosition. With 100 hidden and the view starting at 0, p = 1
        // wants the content to start at -100; if it starts at -50 now, it moves by -50.
        float wantedMin = view.Min()[a] - p[a] * hidden;
        position[a] += wantedMin - bounds.Min()[a];
    }
    SetContentPosition(position);
    // Otherwise leftover speed would carry the content away from the requested place.
    velocity = Vec2(0.0f);
}

}
