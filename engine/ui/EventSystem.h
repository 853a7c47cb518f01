#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/ui/PointerEventData.h"

#include <map>
#include <vector>

namespace engine::ui {

class Graphic;

// Turns the frame's touches (and the mouse, as pointer -1, when no finger
// is down) into pointer events on the widgets of the canvases, and the
// Escape key into the back action. One per world; the first one made is
// the current one.
//
// Per pointer, frame by frame:
//   frame       | sent                                   | to
//   ------------+----------------------------------------+-------------------------------
//   press       | OnPointerDown, OnInitializePotentialDrag| nearest down (else click) handler; nearest drag handler
//   move < thr. | nothing                                 |
//   move >= thr.| OnBeginDrag, then OnDrag on each move   | the drag handler; the press stops being a click
//   release     | OnPointerUp, OnPointerClick, OnEndDrag  | press object; click when the release is over the same handler and no drag began
//
// Hit testing is top-most first: higher canvas sorting order first, then
// within a canvas later siblings and children before earlier ones. A
// graphic is hit when it is enabled, a raycast target, inside every
// RectMask2D above it, and no CanvasGroup above it has blocksRaycasts off.
//
// A press belongs to what was on screen when it began. A graphic shown less
// than pressGuardSeconds before the press takes neither the press nor its
// click (it still starts drags, so a list scrolled on its fresh cells keeps
// moving), and a widget that was not interactable at the press never gets
// the click, even when it turns interactable before the release.
class EventSystem : public Component {
public:
    static EventSystem* Current(World& world);

    // Movement in pixels before a press becomes a drag.
    float pixelDragThreshold { 10.0f };
    // Real time a graphic must have been shown before it takes a press; 0
    // takes presses from the frame it appears. A second tap aimed at the
    // screen before, made while a new one opened in its place, lands on nothing.
    float pressGuardSeconds { 0.0f };

    struct RaycastResult {
        Graphic* graphic { nullptr };
        SceneObject* object { nullptr };
        Vec3 worldPosition { 0.0f };
        int sortingOrder { 0 };
    };
    // Every graphic under a screen point, top-most first.
    std::vector<RaycastResult> RaycastAll(Vec2 screen) const;
    // The top-most widget object under a screen point, or null.
    SceneObject* Raycast(Vec2 screen) const;
    bool IsPointerOverUI(Vec2 screen) const { return Raycast(screen) != nullptr; }
    // Whether the top-most graphic at a screen point was shown too recently
    // to take a press now (false where nothing is hit).
    bool IsSettlingAt(Vec2 screen) const;
    // Whether a pointer of this frame is over a widget.
    bool IsPointerOverUI(int pointerId) const;

    // The back action (Escape, the Android back key) this frame.
    bool BackPressed() const { return backPressed_; }
    Event<> backPressed;

    // Delivers a click straight to the nearest click handler of an object,
    // without hit testing; false when it has none.
    bool Click(SceneObject& object);
    // A whole synthetic tap on the object itself at its centre: pointer
    // down, pointer up, then click, each to the object's own handlers
    // (no hit testing, no bubbling); false when it handles none of them.
    bool Tap(SceneObject& object);

    // One frame of pointer handling; Update runs it once a frame.
    void Process();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    bool Settled(const Graphic& graphic) const;
    void Press(PointerEventData& data);
    void Move(PointerEventData& data, Vec2 position);
    void Release(PointerEventData& data);

    std::map<int, PointerEventData> pointers_;
    bool backPressed_ { false };
    bool mouseDown_ { false };
};

}
