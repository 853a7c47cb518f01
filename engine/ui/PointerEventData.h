#pragma once

#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace engine::ui {

// One pointer (a finger, or the mouse as pointer -1) from press to release,
// as the EventSystem hands it to the handlers.
struct PointerEventData {
    int pointerId { 0 };
    Vec2 position { 0.0f }; // screen pixels, bottom-left origin
    Vec2 delta { 0.0f }; // movement since the last frame
    Vec2 pressPosition { 0.0f };
    Ref<SceneObject> pointerEnter; // the widget hit at the press (before bubbling)
    Ref<SceneObject> pointerPress; // the object that took the press
    Ref<SceneObject> pointerDrag; // the object that takes the drag
    bool eligibleForClick { false };
    bool dragging { false };
    // A handler sets it to tell bubbling code that the event was taken.
    bool used { false };
};

}
