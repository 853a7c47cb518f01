#pragma once

#include "engine/core/Math.h"
#include "engine/ui/UiTypes.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {
class SceneObject;
class World;
}

namespace engine::ui {

// Access to widgets for tests and the player's scripts. A path names
// objects from a canvas root, "/"-separated: "Canvas/Menu/Download".
// Pointer helpers queue real input and run frames through `step` (the
// caller's frame stepper), so the taps go through hit testing like a finger.
// They run from outside a frame, so each one makes the widget's world
// current for its duration (handlers and lookups see that world) and then
// restores whichever world was current before.
class UiQuery {
public:
    using StepFn = std::function<void()>;

    // Lookup. Inactive objects are found only when asked.
    static SceneObject* Find(World& world, std::string_view path, bool includeInactive = false);
    template<typename T>
    static T* FindComponent(World& world, std::string_view path, bool includeInactive = false);
    // The centre of the object's rect in screen pixels (layout brought up to date first).
    static std::optional<Vec2> ScreenCenter(SceneObject& object);
    // The box around the object's rect in screen pixels (layout brought up to date first).
    static std::optional<Rect> ScreenRect(SceneObject& object);

    // Whether a finger would reach the widget where the user sees it: its rect
    // lies on the screen and is at least MinTapSide pixels each way, its groups
    // leave it at least MinTapAlpha opaque, and a hit test at its centre finds
    // it, one of its children, or a part that clicks the same handler, rather
    // than something drawn over it. Empty when all of that holds, otherwise what
    // failed, with the rect and what the hit test found.
    static std::string CheckTapTarget(World& world, std::string_view path);
    static constexpr float MinTapSide = 24.0f;
    static constexpr float MinTapAlpha = 0.5f;

    // Pointer. False (and no input queued) when the path is not found or
    // not active. A tap is down on one frame and up on the next; Tap first
    // steps frames while the graphic under the widget's centre is too new
    // to take a press (EventSystem::pressGuardSeconds).
    static bool Tap(World& world, std::string_view path, const StepFn& step, int fingerId = 0);
    static void TapAt(World& world, Vec2 screen, const StepFn& step, int fingerId = 0);
    // Press at `from`, `moves` evenly spaced moves to `to` (one frame each), release.
    static void DragAt(World& world, Vec2 from, Vec2 to, int moves, const StepFn& step, int fingerId = 0);
    static bool Drag(World& world, std::string_view path, Vec2 delta, int moves, const StepFn& step, int fingerId = 0);
    // Delivers a click to the object's nearest click handler, without hit testing.
    static bool Click(World& world, std::string_view path);

    // Typing: focuses the input field, types `text` over one frame, then
    // presses Return when `submit`. False when there is no such field.
    static bool Type(World& world, std::string_view path, const std::string& text, const StepFn& step, bool submit = false);

    // Reading: an input field's text, else the text of a Text on the object,
    // else of the first one under it.
    static std::optional<std::string> ReadText(World& world, std::string_view path);
    static bool SetText(World& world, std::string_view path, const std::string& text);

    // Silent sets: no events, no animation. False when the widget is missing.
    static bool SetToggleSilently(World& world, std::string_view path, bool on);
    static bool SetSwitchSilently(World& world, std::string_view path, bool on);
    static bool SetSliderSilently(World& world, std::string_view path, float value);
    static bool SetDropdownSilently(World& world, std::string_view path, int value);

    // The widget trees of every root canvas as stable text, one object a
    // line: name, widget types, active flag, screen rect, state and text.
    static std::string Dump(World& world, bool includeInactive = true);
    static std::string Dump(SceneObject& root, bool includeInactive = true);
};

}

#include "engine/core/Component.h"

namespace engine::ui {

template<typename T>
T* UiQuery::FindComponent(World& world, std::string_view path, bool includeInactive)
{
    auto* o = Find(world, path, includeInactive);
    return o ? o->GetComponent<T>() : nullptr;
}

}
