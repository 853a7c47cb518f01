/*
 * Turns raw events into one input state per frame. The Queue methods only append to queue_; the
 * state the getters read changes when BeginFrame clears the last frame's transitions and replays
 * the queue in arrival order. A touch or key released in the frame it went down has its release
 * put back in the queue, so a quick tap is still held for that frame. Nothing here locks, so
 * queueing and BeginFrame must not run at the same time.
 */
#include "engine/core/Input.h"

#include <algorithm>

namespace engine {

namespace {
// A template because Event and EventKind are private to Input: a free function cannot name them,
// but the member functions can pass them in.
template<typename E, typename K>
E Make(K kind, int id = 0, Vec2 position = Vec2(0.0f), Key key = Key::Unknown, float value = 0.0f)
{
    E e;
    e.kind = kind;
    e.id = id;
    e.position = position;
    e.key = key;
    e.value = value;
    return e;
}
}

void Input::QueueTouchDown(int id, Vec2 p) { queue_.push_back(Make<Event>(EventKind::TouchDown, id, p)); }
void Input::QueueTouchMove(int id, Vec2 p) { queue_.push_back(Make<Event>(EventKind::TouchMove, id, p)); }
void Input::QueueTouchUp(int id, Vec2 p) { queue_.push_back(Make<Event>(EventKind::TouchUp, id, p)); }
void Input::QueueKeyDown(Key key) { queue_.push_back(Make<Event>(EventKind::KeyDown, 0, Vec2(0.0f), key)); }
void Input::QueueKeyUp(Key key) { queue_.push_back(Make<Event>(EventKind::KeyUp, 0, Vec2(0.0f), key)); }
void Input::QueueMouseMove(Vec2 p) { queue_.push_back(Make<Event>(EventKind::MouseMove, 0, p)); }
// The button index travels in id and the pressed state in value, which BeginFrame reads back
// against 0.5.
void Input::QueueMouseButton(int button, bool down) { queue_.push_back(Make<Event>(EventKind::MouseButton, button, Vec2(0.0f), Key::Unknown, down ? 1.0f : 0.0f)); }
void Input::QueueMouseWheel(float delta) { queue_.push_back(Make<Event>(EventKind::Wheel, 0, Vec2(0.0f), Key::Unknown, delta)); }
void Input::QueueText(const std::string& utf8)
{
    auto e = Make<Event>(EventKind::Text);
    e.text = utf8;
    queue_.push_back(std::move(e));
}

// Skips finished touches, so a finger id reused in the frame its old touch ended gets a new entry
// beside the old one. The pointer goes stale once touches_ grows.
Touch* Input::FindTouch(int id)
{
    for (auto& t : touches_) {
        if (t.fingerId == id && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
            return &t;
        }
    }
    return nullptr;
}

void Input::BeginFrame()
{
    std::erase_if(touches_, [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
    for (auto& t : touches_) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = Vec2(0.0f);
    }
    down_.clear();
    up_.clear();
    std::fill(std::begin(mouseDown_), std::end(mouseDown_), false);
    std::fill(std::begin(mouseUp_), std::end(mouseUp_), false);
    wheel_ = 0.0f;
    text_.clear();

    // A touch that begins and ends within one frame still shows as Began
    // this frame; its end is kept for the next frame.
    std::vector<Event> later;
    for (auto& e : queue_) {
        switch (e.kind) {
        case EventKind::TouchDown:
            if (!FindTouch(e.id)) {
                touches_.push_back({ e.id, e.position, Vec2(0.0f), TouchPhase::Began });
            }
            break;
        case EventKind::TouchMove:
            if (auto* t = FindTouch(e.id)) {
                t->deltaPosition += e.position - t->position;
                t->position = e.position;
                // Began outlasts a move in the same frame, because the TouchUp case relies on it
                // to know that the release must wait.
                if (t->phase != TouchPhase::Began) {
                    t->phase = TouchPhase::Moved;
                }
            }
            break;
        case EventKind::TouchUp:
            if (auto* t = FindTouch(e.id)) {
                if (t->phase == TouchPhase::Began) {
                    later.push_back(e);
                } else {
                    t->deltaPosition += e.position - t->position;
                    t->position = e.position;
                    t->phase = TouchPhase::Ended;
                }
            }
            break;
        case EventKind::KeyDown:
            // A repeated down for a key already held is not a new press.
            if (!held_.count(e.key)) {
                down_.insert(e.key);
            }
            held_.insert(e.key);
            break;
        case EventKind::KeyUp:
            // The release waits while held_ keeps the key; next frame down_ is empty and the same
            // event reaches the branch below.
            if (down_.count(e.key)) {
                later.push_back(e);
            } else if (held_.erase(e.key)) {
                up_.insert(e.key);
            }
            break;
        case EventKind::MouseMove:
            mousePosition_ = e.position;
            break;
        case EventKind::MouseButton:
            if (e.id >= 0 && e.id < 3) {
                bool down = e.value > 0.5f;
                if (down && !mouseHeld_[e.id]) {
                    mouseDown_[e.id] = true;
                } else if (!down && mouseHeld_[e.id]) {
                    mouseUp_[e.id] = true;
                }
                mouseHeld_[e.id] = down;
            }
            break;
        case EventKind::Wheel:
            wheel_ += e.value;
            break;
        case EventKind::Text:
            text_ += e.text;
            break;
        }
    }
    // Deferred releases come first in the next frame, ahead of anything queued from now on.
    queue_ = std::move(later);
}

}
