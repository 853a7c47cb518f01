/*
 * Turns widget paths into live objects, then reads them, changes them or drives them with queued
 * touches and keys. Path operations start at Find, which searches the root canvases of the loaded
 * scenes. Pointer helpers go on through ScreenCenter to a screen point and queue input there,
 * calling the caller's step so that each press, move or release gets its own frame. Positions are
 * read after a layout update, since a rect may be stale between frames. Dump walks the same trees
 * and writes them as text, sharing the rect and number formatting with CheckTapTarget.
 */
#include "engine/ui/UiQuery.h"

#include "engine/core/ScreenSize.h"
#include "engine/core/World.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/ScrollSnap.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Switch.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "engine/ui/VerticalLayoutGroup.h"

#include <cmath>
#include <sstream>

namespace engine::ui {

namespace {
// Lookups walk the scenes rather than the UiRegistry: they must reach
// widgets under inactive objects and disabled canvases, which the registry
// does not hold. Only tests and scripts call them, between frames.
std::vector<Canvas*> AllRootCanvases(World& world, bool includeInactive)
{
    std::vector<Canvas*> out;
    for (auto* scene : world.Scenes().LoadedScenes()) {
        for (auto* root : scene->RootsSnapshot()) {
            for (auto* c : root->GetComponentsInChildren<Canvas>(includeInactive)) {
                // A canvas nested in another is also found by the child search; skipping it keeps
                // path heads and dump roots to root canvases.
                if (c->IsRootCanvas()) {
                    out.push_back(c);
                }
            }
        }
    }
    return out;
}

// Rounds to tenths, so 12.34 gives 123.4, then 123, and prints "12.3"; a whole 12 prints "12".
std::string Num(float v)
{
    // One decimal, no "-0": dumps compare as text.
    float r = std::nearbyint(v * 10.0f) / 10.0f;
    // Negative zero equals zero, so -0.04, which rounds to -0, enters here and loses its sign.
    if (r == 0.0f) {
        r = 0.0f;
    }
    std::ostringstream s;
    s << r;
    return s.str();
}

// The box around the object's rect in screen pixels, as its root canvas draws it.
std::optional<Rect> RectOnScreen(SceneObject& o, const Canvas& canvas)
{
    auto* rt = o.GetComponent<RectTransform>();
    return rt ? canvas.ScreenBox(*rt) : std::nullopt;
}

// The object's path of names from its root canvas, as Find takes it.
std::string PathOf(SceneObject& o)
{
    std::string path = o.Name();
    // The object itself is tested first, so a root canvas yields just its own name. Without a root
    // canvas above it, the walk ends at the topmost parent.
    for (auto* up = &o; up->Parent();) {
        if (auto* canvas = up->GetComponent<Canvas>(); canvas && canvas->IsRootCanvas()) {
            break;
        }
        up = up->Parent();
        path = up->Name() + "/" + path;
    }
    return path;
}

// Covers the whole list of root canvases, not just the one being measured. Callers run it before
// they convert a rect to screen pixels.
void UpdateLayouts(World& world)
{
    for (auto* c : Canvas::RootCanvases(world)) {
        c->UpdateLayout();
    }
}
}

SceneObject* UiQuery::Find(World& world, std::string_view path, bool includeInactive)
{
    World::Scope scope(world);
    // "Canvas/Menu/Download" splits into head "Canvas" and rest "Menu/Download". Without a slash,
    // substr takes the whole path as the head and rest stays empty, which means the canvas object
    // itself.
    auto slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view {} : path.substr(slash + 1);
    for (auto* canvas : AllRootCanvases(world, includeInactive)) {
        SceneObject& root = canvas->Owner();
        if (root.Name() != head) {
            continue;
        }
        SceneObject* found = rest.empty() ? &root : root.Find(rest);
        // Several root canvases may share a name. A miss, or an inactive match when those are not
        // wanted, moves on to the next canvas instead of ending the search.
        if (found && (includeInactive || found->ActiveInHierarchy())) {
            return found;
        }
    }
    return nullptr;
}

std::optional<Vec2> UiQuery::ScreenCenter(SceneObject& object)
{
    World::Scope scope(object.GetWorld());
    auto* rt = object.GetComponent<RectTransform>();
    auto* canvas = object.GetComponentInParent<Canvas>();
    if (!rt || !canvas) {
        return std::nullopt;
    }
    UpdateLayouts(object.GetWorld());
    // Conversion goes through the root canvas even when the nearest canvas is a nested one. The
    // rect's own centre is transformed, from local to world to screen.
    return canvas->RootCanvas().WorldToScreen(rt->LocalToWorld(rt->GetRect().Center()));
}

std::optional<Rect> UiQuery::ScreenRect(SceneObject& object)
{
    World::Scope scope(object.GetWorld());
    auto* canvas = object.GetComponentInParent<Canvas>();
    if (!canvas) {
        return std::nullopt;
    }
    UpdateLayouts(object.GetWorld());
    return RectOnScreen(object, canvas->RootCanvas());
}

// Checks run from cheap geometry to the hit test and the first failure is returned, so a widget
// with several problems reports one at a time. An empty string means success.
std::string UiQuery::CheckTapTarget(World& world, std::string_view path)
{
    World::Scope scope(world);
    auto* o = Find(world, path);
    if (!o) {
        return "no visible widget";
    }
    auto rect = ScreenRect(*o);
    auto centre = ScreenCenter(*o);
    if (!rect || !centre) {
        return "not drawn on the screen";
    }
    const Vec2 screen = ScreenSize::Of(world).size;
    const std::string where = " (" + Num(rect->x) + "," + Num(rect->y) + " " + Num(rect->width) + "x" + Num(rect->height) + ")";
    // Half a pixel of slack: layouts that fill the screen exactly land on fractions.
    constexpr float slack = 0.5f;
    // On a screen 1080 wide, a right edge at 1080.4 passes and one at 1080.6 fails.
    if (rect->x < -slack || rect->y < -slack || rect->XMax() > screen.x + slack || rect->YMax() > screen.y + slack) {
        return "its rect" + where + " leaves the " + Num(screen.x) + "x" + Num(screen.y) + " screen";
    }
    // Both sides must reach the minimum: a 200x20 rect fails on its height.
    if (rect->width < MinTapSide || rect->height < MinTapSide) {
        return "its rect" + where + " is smaller than " + Num(MinTapSide) + " pixels a side";
    }
    if (float alpha = CanvasGroup::EffectiveAlpha(*o); alpha < MinTapAlpha) {
        return "its groups fade it to alpha " + Num(alpha);
    }
    auto* events = EventSystem::Current(world);
    if (!events) {
        return "no event system hit-tests the screen";
    }
    const std::string at = " (" + Num(centre->x) + "," + Num(centre->y) + ")";
    SceneObject* hit = events->Raycast(*centre);
    if (!hit) {
        return "a tap at its centre" + at + " reaches nothing";
    }
    // The hit may be a descendant, such as a label inside a button, so its parents are climbed
    // until the widget turns up.
    for (auto* up = hit; up; up = up->Parent()) {
        if (up == o) {
            return {};
        }
    }
    auto* handler = ExecuteEvents::FindHandler<IPointerClickHandler>(hit);
    // Accepts a hit outside the widget's subtree when both lead to the same click handler. The
    // null test matters: two objects without a handler would otherwise compare equal and pass.
    if (handler && handler == ExecuteEvents::FindHandler<IPointerClickHandler>(o)) {
        return {};
    }
    return "a tap at its centre" + at + " reaches " + PathOf(*hit) + " instead";
}

// Press and release are queued on either side of a step, so the frame code sees them in separate
// frames. It taps whatever lies at the point, with no lookup or settling wait.
void UiQuery::TapAt(World& world, Vec2 screen, const StepFn& step, int fingerId)
{
    World::Scope scope(world);
    world.GetInput().QueueTouchDown(fingerId, screen);
    step();
    world.GetInput().QueueTouchUp(fingerId, screen);
    step();
}

bool UiQuery::Tap(World& world, std::string_view path, const StepFn& step, int fingerId)
{
    World::Scope scope(world);
    auto* o = Find(world, path);
    auto centre = o ? ScreenCenter(*o) : std::nullopt;
    if (!centre) {
        return false;
    }
    // Like a user, look before tapping: a widget just shown takes no press
    // until the event system's guard has passed.
    if (auto* events = EventSystem::Current(world)) {
        // The limit of 1000 frames ends the wait even if the steps never let the guard pass; the
        // tap is then sent anyway. The centre was taken before the wait and is not measured again.
        for (int frame = 0; frame < 1000 && events->IsSettlingAt(*centre); ++frame) {
            step();
        }
    }
    TapAt(world, *centre, step, fingerId);
    return true;
}

void UiQuery::DragAt(World& world, Vec2 from, Vec2 to, int moves, const StepFn& step, int fingerId)
{
    World::Scope scope(world);
    // Zero or negative counts become one, which avoids dividing by zero and guarantees a move that
    // reaches the end point.
    moves = std::max(1, moves);
    world.GetInput().QueueTouchDown(fingerId, from);
    step();
    // With 4 moves from x = 0 to x = 100 the finger visits 25, 50, 75 and 100. Counting the press
    // and release, a drag takes moves + 2 steps.
    for (int i = 1; i <= moves; ++i) {
        world.GetInput().QueueTouchMove(fingerId, from + (to - from) * (static_cast<float>(i) / static_cast<float>(moves)));
        step();
    }
    world.GetInput().QueueTouchUp(fingerId, to);
    step();
}

// The drag starts at the widget's centre and delta is in screen pixels. True means the input was
// queued and stepped, not that anything responded to it.
bool UiQuery::Drag(World& world, std::string_view path, Vec2 delta, int moves, const StepFn& step, int fingerId)
{
    World::Scope scope(world);
    auto* o = Find(world, path);
    auto centre = o ? ScreenCenter(*o) : std::nullopt;
    if (!centre) {
        return false;
    }
    DragAt(world, *centre, *centre + delta, moves, step, fingerId);
    return true;
}

bool UiQuery::Click(World& world, std::string_view path)
{
    World::Scope scope(world);
    auto* o = Find(world, path);
    if (!o) {
        return false;
    }
    if (auto* es = EventSystem::Current(world)) {
        return es->Click(*o);
    }
    // Without an event system the click goes straight to the handler.
    PointerEventData data;
    // This path bypasses the event system, so the event data has to be marked as a valid click by
    // hand.
    data.eligibleForClick = true;
    return ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(o, [&](IPointerClickHandler& h) { h.OnPointerClick(data); }) != nullptr;
}

// An inactive field counts as missing here, unlike in the read and silent-set helpers.
bool UiQuery::Type(World& world, std::string_view path, const std::string& text, const StepFn& step, bool submit)
{
    World::Scope scope(world);
    auto* field = FindComponent<InputField>(world, path);
    if (!field) {
        return false;
    }
    // Focus comes before the text is queued, so that the field is already active when the stepped
    // frame handles the typing.
    field->ActivateInputField();
    world.GetInput().QueueText(text);
    step();
    // Return goes down in a frame of its own after the text, so the submit sees the finished text.
    // The key release stays queued for the next frame the caller runs.
    if (submit) {
        world.GetInput().QueueKeyDown(Key::Return);
        step();
        world.GetInput().QueueKeyUp(Key::Return);
    }
    return true;
}

std::optional<std::string> UiQuery::ReadText(World& world, std::string_view path)
{
    World::Scope scope(world);
    // Inactive widgets can be read too. Nullopt means there was no object or no text component,
    // while an empty string is a real, empty text.
    auto* o = Find(world, path, true);
    if (!o) {
        return std::nullopt;
    }
    // The input field is asked first, because the search below could otherwise return a Text that
    // merely belongs to the field's parts.
    if (auto* field = o->GetComponent<InputField>()) {
        return field->GetText();
    }
    auto* t = o->GetComponent<Text>();
    if (!t) {
        t = o->GetComponentInChildren<Text>(true);
    }
    if (!t) {
        return std::nullopt;
    }
    return t->text;
}

// The Text must sit on the named object itself. A button's path that ReadText resolves to a child
// label returns false here.
bool UiQuery::SetText(World& world, std::string_view path, const std::string& text)
{
    World::Scope scope(world);
    auto* t = FindComponent<Text>(world, path, true);
    if (!t) {
        return false;
    }
    t->text = text;
    return true;
}

// Like the other silent setters below, this reaches inactive widgets, and its result tells whether
// the component was found, not whether the value changed.
bool UiQuery::SetToggleSilently(World& world, std::string_view path, bool on)
{
    World::Scope scope(world);
    auto* t = FindComponent<Toggle>(world, path, true);
    if (t) {
        t->SetIsOnWithoutNotify(on);
    }
    return t != nullptr;
}

bool UiQuery::SetSwitchSilently(World& world, std::string_view path, bool on)
{
    World::Scope scope(world);
    auto* s = FindComponent<Switch>(world, path, true);
    if (s) {
        s->SetIsOnWithoutNotify(on);
    }
    return s != nullptr;
}

bool UiQuery::SetSliderSilently(World& world, std::string_view path, float value)
{
    World::Scope scope(world);
    auto* s = FindComponent<Slider>(world, path, true);
    if (s) {
        s->SetValueWithoutNotify(value);
    }
    return s != nullptr;
}

bool UiQuery::SetDropdownSilently(World& world, std::string_view path, int value)
{
    World::Scope scope(world);
    auto* d = FindComponent<Dropdown>(world, path, true);
    if (d) {
        d->SetValueWithoutNotify(value);
    }
    return d != nullptr;
}

namespace {

// Names come out in the fixed order of these calls, not in component order, so adding components
// in another order leaves the dump unchanged. An object with an image and a button gives
// "Image,Button".
std::string Types(SceneObject& o)
{
    std::string out;
    auto add = [&](bool has, const char* name) {
        if (has) {
            out += out.empty() ? "" : ",";
            out += name;
        }
    };
    add(o.GetComponent<Canvas>() != nullptr, "Canvas");
    add(o.GetComponent<CanvasGroup>() != nullptr, "CanvasGroup");
    add(o.GetComponent<RectMask2D>() != nullptr, "RectMask2D");
    add(o.GetComponent<Image>() != nullptr, "Image");
    add(o.GetComponent<RawImage>() != nullptr, "RawImage");
    add(o.GetComponent<Text>() != nullptr, "Text");
    add(o.GetComponent<Button>() != nullptr, "Button");
    add(o.GetComponent<Toggle>() != nullptr, "Toggle");
    add(o.GetComponent<ToggleGroup>() != nullptr, "ToggleGroup");
    add(o.GetComponent<Switch>() != nullptr, "Switch");
    add(o.GetComponent<Slider>() != nullptr, "Slider");
    add(o.GetComponent<Dropdown>() != nullptr, "Dropdown");
    add(o.GetComponent<InputField>() != nullptr, "InputField");
    add(o.GetComponent<ScrollRect>() != nullptr, "ScrollRect");
    add(o.GetComponent<ScrollSnap>() != nullptr, "ScrollSnap");
    add(o.GetComponent<HorizontalLayoutGroup>() != nullptr, "HorizontalLayoutGroup");
    add(o.GetComponent<VerticalLayoutGroup>() != nullptr, "VerticalLayoutGroup");
    add(o.GetComponent<GridLayoutGroup>() != nullptr, "GridLayoutGroup");
    add(o.GetComponent<LayoutElement>() != nullptr, "LayoutElement");
    add(o.GetComponent<ContentSizeFitter>() != nullptr, "ContentSizeFitter");
    return out;
}

// Each part starts with its own space, so the result can be appended straight to the object's line
// and is empty when there is nothing to report.
std::string State(SceneObject& o)
{
    std::ostringstream s;
    if (auto* t = o.GetComponent<Toggle>()) {
        s << " on=" << (t->IsOn() ? "true" : "false");
    }
    if (auto* w = o.GetComponent<Switch>()) {
        s << " on=" << (w->IsOn() ? "true" : "false");
    }
    if (auto* sl = o.GetComponent<Slider>()) {
        s << " value=" << Num(sl->Value());
    }
    if (auto* d = o.GetComponent<Dropdown>()) {
        s << " value=" << d->Value();
    }
    // Written just for the exception, so interactable widgets add nothing to their line.
    if (auto* sel = o.GetComponent<Selectable>(); sel && !sel->IsInteractable()) {
        s << " interactable=false";
    }
    if (auto* g = o.GetComponent<CanvasGroup>()) {
        s << " alpha=" << Num(g->alpha);
    }
    if (auto* img = o.GetComponent<Image>()) {
        if (auto d = img->Describe(); !d.empty()) {
            s << " " << d;
        }
    }
    if (auto* t = o.GetComponent<Text>()) {
        // Line breaks are replaced in a copy, leaving the widget's text alone and keeping the dump
        // to one line per object.
        std::string text = t->text;
        for (auto& ch : text) {
            if (ch == '\n' || ch == '\r') {
                ch = ' ';
            }
        }
        s << " \"" << text << "\"";
    }
    return s.str();
}

// Writes an object and then its children, two spaces deeper per level. A label at depth 1 may
// read: two spaces, then Label [Text] (10,20 200x40) "Play".
void DumpObject(std::ostringstream& out, SceneObject& o, const Canvas& canvas, int depth, bool includeInactive)
{
    // Returning here drops the whole subtree. The object's own flag is tested, so a dump started
    // below an inactive parent still lists its active objects.
    if (!includeInactive && !o.ActiveSelf()) {
        return;
    }
    out << std::string(static_cast<size_t>(depth) * 2, ' ') << o.Name();
    std::string types = Types(o);
    if (!types.empty()) {
        out << " [" << types << "]";
    }
    out << (o.ActiveSelf() ? "" : " inactive");
    if (auto r = RectOnScreen(o, canvas)) {
        out << " (" << Num(r->x) << "," << Num(r->y) << " " << Num(r->width) << "x" << Num(r->height) << ")";
    }
    out << State(o) << "\n";
    for (auto* child : o.ChildrenSnapshot()) {
        DumpObject(out, *child, canvas, depth + 1, includeInactive);
    }
}

}

std::string UiQuery::Dump(SceneObject& root, bool includeInactive)
{
    World::Scope scope(root.GetWorld());
    std::ostringstream out;
    auto* canvas = root.GetComponentInParent<Canvas>();
    if (!canvas) {
        return {};
    }
    // One layout pass before the walk serves all the rects, which are measured against this same
    // root canvas.
    canvas->RootCanvas().UpdateLayout();
    DumpObject(out, root, canvas->RootCanvas(), 0, includeInactive);
    return out.str();
}

std::string UiQuery::Dump(World& world, bool includeInactive)
{
    World::Scope scope(world);
    std::string out;
    for (auto* c : AllRootCanvases(world, includeInactive)) {
        out += Dump(c->Owner(), includeInactive);
    }
    return out;
}

}
