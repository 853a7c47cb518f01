#pragma once

#include "engine/core/Math.h"

#include <set>
#include <string>
#include <vector>

namespace engine {

enum class TouchPhase { None, Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId { 0 };
    Vec2 position { 0.0f };
    Vec2 deltaPosition { 0.0f };
    TouchPhase phase { TouchPhase::None };
};

enum class Key {
    Unknown,
    Escape, // also the Android back key
    Return,
    Space,
    Backspace,
    Tab,
    Left,
    Right,
    Up,
    Down,
    LeftShift,
    LeftControl,
    W,
    A,
    S,
    D,
    Q,
    E,
    R,
    F,
    P,
    T,
};

// The frame's input state. Platform layers (the SDL window, the test driver,
// the script runner) queue raw events; the frame loop applies them at the
// start of each frame, so a frame sees one consistent state. Screen
// positions are pixels from the bottom-left, y up.
class Input {
public:
    // Raw events, in arrival order.
    void QueueTouchDown(int fingerId, Vec2 position);
    void QueueTouchMove(int fingerId, Vec2 position);
    void QueueTouchUp(int fingerId, Vec2 position);
    void QueueKeyDown(Key key);
    void QueueKeyUp(Key key);
    void QueueMouseMove(Vec2 position);
    void QueueMouseButton(int button, bool down);
    void QueueMouseWheel(float delta);
    void QueueText(const std::string& utf8);

    // Called by the frame loop: ended touches of the last frame go, began
    // ones become stationary, then the queued events apply.
    void BeginFrame();

    // Touches.
    bool touchSupported { true };
    const std::vector<Touch>& Touches() const { return touches_; }
    int TouchCount() const { return static_cast<int>(touches_.size()); }

    // Keys.
    bool GetKey(Key key) const { return held_.count(key) != 0; }
    bool GetKeyDown(Key key) const { return down_.count(key) != 0; }
    bool GetKeyUp(Key key) const { return up_.count(key) != 0; }

    // Mouse.
    Vec2 MousePosition() const { return mousePosition_; }
    bool GetMouseButton(int button) const { return button >= 0 && button < 3 && mouseHeld_[button]; }
    bool GetMouseButtonDown(int button) const { return button >= 0 && button < 3 && mouseDown_[button]; }
    bool GetMouseButtonUp(int button) const { return button >= 0 && button < 3 && mouseUp_[button]; }
    float MouseWheel() const { return wheel_; }

    // Text typed this frame (UTF-8).
    const std::string& TextTyped() const { return text_; }

    // Device motion, for the platforms that have it (the gyroscope is a
    // platform service of its own).
    Vec3 acceleration { 0.0f };

private:
    enum class EventKind { TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, MouseMove, MouseButton, Wheel, Text };
    struct Event {
        EventKind kind { EventKind::Text };
        int id { 0 };
        Vec2 position { 0.0f };
        Key key { Key::Unknown };
        float value { 0.0f };
        std::string text;
    };
    Touch* FindTouch(int fingerId);

    std::vector<Event> queue_;
    std::vector<Touch> touches_;
    std::set<Key> held_, down_, up_;
    Vec2 mousePosition_ { 0.0f };
    bool mouseHeld_[3] {}, mouseDown_[3] {}, mouseUp_[3] {};
    float wheel_ { 0.0f };
    std::string text_;
};

}
