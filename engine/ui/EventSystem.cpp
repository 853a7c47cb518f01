/*
 * Runs pointer input for a world's widgets once a frame. Process brings the canvas layouts up to
 * date, raises the back event, then feeds each touch, or the mouse, through Press, Move and
 * Release. The state of a gesture lives in a per-pointer record in pointers_ from press to
 * release, so Press decides which objects later steps address. RaycastAll supplies the hits for
 * both the press and the release, and ExecuteEvents delivers the calls to handlers. Click and Tap
 * skip hit testing and use a record of their own.
 */
#include "engine/ui/EventSystem.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventInterfaces.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRegistry.h"

#include <algorithm>

namespace engine::ui {

EventSystem* EventSystem::Current(World& world)
{
    auto& slot = world.SingletonSlot<EventSystem>();
    auto* c = slot.Get();
    return c ? static_cast<EventSystem*>(c) : nullptr;
}

void EventSystem::Awake()
{
    auto& slot = GetWorld().SingletonSlot<EventSystem>();
    // The first instance to wake keeps the slot; a later one leaves it alone.
    if (!slot.Get()) {
        slot = Ref<Component>(this);
    }
}

void EventSystem::OnDestroy()
{
    auto& slot = GetWorld().SingletonSlot<EventSystem>();
    // A second instance being destroyed must not clear the slot of the current one.
    if (slot.Get() == this) {
        slot.Reset();
    }
}

void EventSystem::Update() { Process(); }

namespace {
// The root canvas that draws a graphic: the top-most enabled canvas above
// it, reached through objects that all have rect transforms (a plain object
// in between cuts the graphic off from every canvas above it).
Canvas* DrawingCanvas(Graphic& graphic)
{
    Canvas* root = nullptr;
    bool linked = true;
    for (SceneObject* o = &graphic.Owner(); o; o = o->Parent()) {
        linked = linked && o->GetComponent<RectTransform>() != nullptr;
        if (auto* c = o->GetComponent<Canvas>(); c && c->IsEnabled()) {
            // Walking upwards, each higher enabled canvas replaces the one found before. Once a
            // link is broken it stays broken, so a canvas above the gap writes null even over a
            // canvas found below it.
            root = linked ? c : nullptr;
        }
    }
    return root;
}
}

// Finds the graphics under a point by filtering on flags, canvas, rect, canvas groups and masks,
// then sorts the survivors front to back. The point is projected onto each graphic's own plane, so
// the test is made in that graphic's local coordinates.
std::vector<EventSystem::RaycastResult> EventSystem::RaycastAll(Vec2 screen) const
{
    auto& registry = UiRegistry::Of(GetWorld());
    auto canvases = registry.RootCanvases();
    struct Hit {
        size_t canvasRank;
        std::vector<int> key;
        RaycastResult result;
    };
    std::vector<Hit> hits;
    // Hit-test first and order only the hits: there are few of them. A
    // copy, since a canvas's camera callback is free to enable widgets.
    auto graphics = registry.Graphics();
    for (Graphic* g : graphics) {
        if (!g->IsEnabled() || !g->raycastTarget) {
            continue;
        }
        Canvas* canvas = DrawingCanvas(*g);
        auto rank = std::find(canvases.begin(), canvases.end(), canvas);
        // Also drops a graphic with no drawing canvas, as null is not expected among the root
        // canvases.
        if (rank == canvases.end()) {
            continue;
        }
        SceneObject& o = g->Owner();
        auto* rt = o.GetComponent<RectTransform>();
        auto world = canvas->ScreenToPlane(screen, *rt);
        if (!world || !g->HitLocal(rt->WorldToLocal(*world))) {
            continue;
        }
        if (!CanvasGroup::BlocksRaycasts(o) || !RectMask2D::PassesMasks(o, screen)) {
            continue;
        }
        hits.push_back({ static_cast<size_t>(rank - canvases.begin()), UiRegistry::ComponentKey(*g), { g, &o, *world, canvas->sortingOrder } });
    }
    // Painter's order reversed: the canvas drawn last, and within it the
    // graphic drawn last (later siblings, children after parents), is hit first.
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
        // The rank is the canvas's place in RootCanvases, so the result relies on that list being
        // in drawing order.
        if (a.canvasRank != b.canvasRank) {
            return a.canvasRank > b.canvasRank;
        }
        return a.key > b.key;
    });
    std::vector<RaycastResult> results;
    results.reserve(hits.size());
    for (auto& h : hits) {
        results.push_back(h.result);
    }
    return results;
}

SceneObject* EventSystem::Raycast(Vec2 screen) const
{
    auto all = RaycastAll(screen);
    return all.empty() ? nullptr : all.front().object;
}

bool EventSystem::Settled(const Graphic& graphic) const
{
    const auto now = GetWorld().GetTime().UnscaledTicks();
    // With a guard of 0, a graphic shown this very frame passes, as its age of 0 ticks is enough.
    return now - graphic.ShownSinceTicks() >= Time::ToTicks(pressGuardSeconds);
}

bool EventSystem::IsSettlingAt(Vec2 screen) const
{
    auto all = RaycastAll(screen);
    return !all.empty() && !Settled(*all.front().graphic);
}

bool EventSystem::IsPointerOverUI(int pointerId) const
{
    // A record exists just while its pointer is down, so an unknown or already released id gives
    // false.
    auto it = pointers_.find(pointerId);
    return it != pointers_.end() && Raycast(it->second.position) != nullptr;
}

namespace {
// Finger 0 on the object's centre, aimed at the object itself.
PointerEventData SyntheticPointer(SceneObject& object)
{
    PointerEventData data;
    data.pointerId = 0;
    data.pointerEnter = &object;
    data.pointerPress = &object;
    data.eligibleForClick = true;
    if (auto* rt = object.GetComponent<RectTransform>()) {
        auto c = rt->LocalToWorld(rt->GetRect().Center());
        data.position = data.pressPosition = { c.x, c.y };
    }
    return data;
}
}

bool EventSystem::Click(SceneObject& object)
{
    PointerEventData data = SyntheticPointer(object);
    // Bubbles up to the nearest click handler, unlike Tap, which stays on the object given.
    return ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(&object, [&](IPointerClickHandler& h) { h.OnPointerClick(data); })
        != nullptr;
}

bool EventSystem::Tap(SceneObject& object)
{
    PointerEventData data = SyntheticPointer(object);
    // A handler may destroy the object: each step looks it up again.
    Ref<SceneObject> target(object);
    bool handled = ExecuteEvents::Execute<IPointerDownHandler>(target.Get(), [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // The call stands left of the || so that it runs even when an earlier step was already
    // handled.
    handled = ExecuteEvents::Execute<IPointerUpHandler>(target.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); }) || handled;
    handled = ExecuteEvents::Execute<IPointerClickHandler>(target.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(data); }) || handled;
    return handled;
}

// Starts a gesture: clears what the last one left in the record, finds the top-most hit, and fixes
// the press and drag targets that Move and Release will use.
void EventSystem::Press(PointerEventData& data)
{
    data.pressPosition = data.position;
    data.delta = Vec2(0.0f);
    data.eligibleForClick = true;
    data.dragging = false;
    data.used = false;
    const auto hits = RaycastAll(data.position);
    SceneObject* hit = hits.empty() ? nullptr : hits.front().object;
    data.pointerEnter = hit;
    SceneObject* press = nullptr;
    if (hit && !Settled(*hits.front().graphic)) {
        // Shown too late to have been seen: the press was aimed at what was there before.
        data.eligibleForClick = false;
    } else {
        // The nearest down handler becomes the press object. A click handler is looked for just
        // when there is none, and it then receives no down event.
        press = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(hit, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
        if (!press) {
            press = ExecuteEvents::FindHandler<IPointerClickHandler>(hit);
        }
    }
    data.pointerPress = press;
    // Searched from the hit itself, apart from the press target, so a button inside a scroll view
    // can take the press while the view takes the drag.
    SceneObject* drag = ExecuteEvents::FindHandler<IDragHandler>(hit);
    data.pointerDrag = drag;
    ExecuteEvents::Execute<IInitializePotentialDragHandler>(drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::Move(PointerEventData& data, Vec2 position)
{
    // Must be taken before the position is overwritten.
    data.delta = position - data.position;
    data.position = position;
    auto* drag = data.pointerDrag.Get();
    if (!drag) {
        return;
    }
    if (!data.dragging) {
        // Measured from the press point, not the last position, so slow movement adds up: with a
        // threshold of 10, moves of 6 and 5 pixels the same way start a drag at 11.
        if (glm::length(data.position - data.pressPosition) < pixelDragThreshold) {
            return;
        }
        ExecuteEvents::Execute<IBeginDragHandler>(drag, [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        // Set after OnBeginDrag, so handlers of that event still see dragging as false.
        data.dragging = true;
        // A press that turns into a drag of another object is no longer a press.
        if (auto* press = data.pointerPress.Get(); press && press != drag) {
            ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
            data.pointerPress = nullptr;
        }
        // Applies even when one object takes both press and drag: it keeps its pointer up for the
        // release but gets no click.
        data.eligibleForClick = false;
    }
    if (data.delta != Vec2(0.0f)) {
        // Looked up again because the begin or up handlers may have destroyed the drag object. A
        // finger that rests sends no OnDrag.
        if (auto* d = data.pointerDrag.Get()) {
            ExecuteEvents::Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(data); });
        }
    }
}

// Ends a gesture in a fixed order: pointer up, then a possible click, then the end of the drag.
// The targets are cleared last because the handlers receive this same record.
void EventSystem::Release(PointerEventData& data)
{
    auto* press = data.pointerPress.Get();
    ExecuteEvents::Execute<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    SceneObject* over = ExecuteEvents::FindHandler<IPointerClickHandler>(Raycast(data.position));
    // A click needs the nearest click handler under the release point to be the press object
    // itself, so sliding off a button before letting go cancels it.
    if (press && data.eligibleForClick && over == press) {
        ExecuteEvents::Execute<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    }
    // Pairs OnEndDrag with an earlier OnBeginDrag; a press that stayed below the threshold gets
    // neither.
    if (data.dragging) {
        if (auto* d = data.pointerDrag.Get()) {
            ExecuteEvents::Execute<IEndDragHandler>(d, [&](IEndDragHandler& h) { h.OnEndDrag(data); });
        }
    }
    data.dragging = false;
    data.pointerPress = nullptr;
    data.pointerDrag = nullptr;
}

void EventSystem::Process()
{
    World& world = GetWorld();
    // Rects must be current before they are hit.
    for (auto* canvas : Canvas::RootCanvases(world)) {
        canvas->UpdateLayout();
    }
    Input& input = world.GetInput();
    // Refreshed each frame before the event is raised, so listeners and BackPressed agree.
    backPressed_ = input.GetKeyDown(Key::Escape);
    if (backPressed_) {
        backPressed.Invoke();
    }

    std::vector<int> seen;
    for (const Touch& t : input.Touches()) {
        seen.push_back(t.fingerId);
        auto& data = pointers_[t.fingerId];
        switch (t.phase) {
        case TouchPhase::Began:
            // Starts from a blank record, in case one with the same finger id is still in the map.
            data = PointerEventData {};
            data.pointerId = t.fingerId;
            data.position = t.position;
            Press(data);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            Move(data, t.position);
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            // The final position is applied first, so a finger that crosses the threshold in its
            // last frame counts as a drag and not as a click.
            Move(data, t.position);
            Release(data);
            pointers_.erase(t.fingerId);
            break;
        case TouchPhase::None:
            break;
        }
    }

    // The mouse acts as pointer -1 while no finger is down.
    if (seen.empty() || mouseDown_) {
        Vec2 mouse = input.MousePosition();
        if (input.GetMouseButtonDown(0) && !mouseDown_) {
            mouseDown_ = true;
            auto& data = pointers_[-1];
            data = PointerEventData {};
            data.pointerId = -1;
            data.position = mouse;
            Press(data);
        } else if (mouseDown_) {
            auto& data = pointers_[-1];
            Move(data, mouse);
            if (!input.GetMouseButton(0)) {
                Release(data);
                pointers_.erase(-1);
                mouseDown_ = false;
            }
        }
    }
}

}
