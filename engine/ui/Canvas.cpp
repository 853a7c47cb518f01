/*
 * Drives a widget tree from layout to drawing and converts between world points and screen pixels.
 * In LateUpdate the root canvas sizes and lays out the tree, gathers the graphics into one mesh
 * and submits it, in that order, because the mesh reads the rectangles that layout has just set.
 * Nested canvases skip that step and pass layout requests up to their root. The projection methods
 * treat world x and y as pixels in both screen modes and need a camera in world space; mask boxes
 * come from the same projection.
 */
#include "engine/ui/Canvas.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRegistry.h"
#include "engine/ui/UiRenderSubmitter.h"
#include "engine/core/ScreenSize.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

void Canvas::Awake()
{
    if (!Owner().GetComponent<RectTransform>()) {
        Owner().AddComponent<RectTransform>();
    }
}

void Canvas::OnEnable() { UiRegistry::Of(GetWorld()).Add(*this); }

void Canvas::OnDisable()
{
    if (auto* r = UiRegistry::Find(GetWorld())) {
        r->Remove(*this);
    }
}

RectTransform& Canvas::GetRectTransform()
{
    auto* rt = Owner().GetComponent<RectTransform>();
    if (!rt) {
        rt = &Owner().AddComponent<RectTransform>();
    }
    return *rt;
}

bool Canvas::IsRootCanvas() const
{
    // A disabled canvas further up does not count, so a nested canvas becomes a root while all the
    // canvases above it are disabled.
    for (auto* p = Owner().Parent(); p; p = p->Parent()) {
        if (auto* c = p->GetComponent<Canvas>(); c && c->IsEnabled()) {
            return false;
        }
    }
    return true;
}

Canvas& Canvas::RootCanvas()
{
    // Keeps climbing after a match, so the outermost enabled canvas wins, not the nearest. With
    // none above, the result is this canvas.
    Canvas* root = this;
    for (auto* p = Owner().Parent(); p; p = p->Parent()) {
        if (auto* c = p->GetComponent<Canvas>(); c && c->IsEnabled()) {
            root = c;
        }
    }
    return *root;
}

void Canvas::UpdateLayout()
{
    if (!IsRootCanvas()) {
        RootCanvas().UpdateLayout();
        return;
    }
    auto& rt = GetRectTransform();
    if (renderMode != RenderMode::WorldSpace) {
        Vec2 screen = ScreenSize::Of(GetWorld()).size;
        if (auto* renderer = Renderer::Of(GetWorld())) {
            screen = { static_cast<float>(renderer->ScreenWidth()), static_cast<float>(renderer->ScreenHeight()) };
        }
        // Without an enabled scaler the stored factor stays as it was, so a value given to
        // SetScaleFactor persists.
        if (auto* scaler = Owner().GetComponent<CanvasScaler>(); scaler && scaler->IsEnabled()) {
            scaleFactor_ = scaler->ComputeScale(screen);
        }
        // A zero or negative factor is replaced by 1 for this pass, which keeps the division below
        // valid; the stored value is unchanged.
        float s = scaleFactor_ > 0.0f ? scaleFactor_ : 1.0f;
        rt.SetAnchors({ 0.5f, 0.5f }, { 0.5f, 0.5f });
        rt.SetPivot({ 0.5f, 0.5f });
        // Size and scale cancel out so that the root covers the screen exactly. For a 1920x1080
        // screen and a factor of 2, the rect is 960x540 units, centred at (960, 540) and scaled by
        // 2, so it spans pixels 0 to 1920 and 0 to 1080.
        rt.SetSizeDelta(screen / s);
        auto& t = Owner().GetTransform();
        t.SetLocalPosition({ screen.x * 0.5f, screen.y * 0.5f, 0.0f });
        t.SetLocalRotation(Math::Identity());
        t.SetLocalScale({ s, s, 1.0f });
    }
    LayoutRebuilder::Rebuild(rt);
}

void Canvas::LateUpdate()
{
    if (!IsRootCanvas()) {
        return;
    }
    UpdateLayout();
    BuildMesh();
    UiRenderSubmitter::Submit(*this);
}

std::optional<CanvasCamera> Canvas::CurrentCamera() const
{
    if (camera) {
        return camera();
    }
    if (auto* cam = worldCamera.Get()) {
        Vec4 px = cam->PixelRect();
        return CanvasCamera { cam->ViewProjectionMatrix(), Rect { px.x, px.y, px.z, px.w } };
    }
    return std::nullopt;
}

namespace {

struct BuildState {
    const Canvas& canvas;
    UiMesh& mesh;
};

// Adds an object's graphics before those of its children, so parents come first in the mesh. The
// clip is passed by value: a mask narrows it for its own subtree and leaves siblings alone. An
// inactive object, or one without a RectTransform, drops its whole subtree.
void BuildObject(BuildState& st, SceneObject& object, std::optional<Rect> clip)
{
    if (!object.ActiveSelf()) {
        return;
    }
    auto* rt = object.GetComponent<RectTransform>();
    if (!rt) {
        return;
    }
    float alpha = CanvasGroup::EffectiveAlpha(object);
    for (auto* g : object.GetComponents<Graphic>()) {
        if (!g->IsEnabled() || alpha <= 0.0f) {
            continue;
        }
        // Masks that do not overlap leave an empty clip, under which nothing could show.
        if (clip && (clip->width <= 0.0f || clip->height <= 0.0f)) {
            continue;
        }
        DrawContext ctx;
        // Must come before the matrix is read, so that the matrix matches the current rect.
        rt->SyncTransform();
        ctx.localToWorld = object.GetTransform().LocalToWorldMatrix();
        ctx.rect = rt->GetRect();
        ctx.alpha = alpha;
        // Points into this call's own copy of the clip, so it is valid only until that copy
        // changes or the call returns.
        ctx.scissor = clip ? &*clip : nullptr;
        g->Populate(st.mesh, ctx);
    }
    // Applied after the object's own graphics, so a mask clips its descendants but not itself. If
    // its box cannot be projected, the inherited clip stays in force.
    if (auto* mask = object.GetComponent<RectMask2D>(); mask && mask->IsEnabled()) {
        if (auto box = st.canvas.ScreenBox(*rt)) {
            clip = clip ? clip->Intersect(*box) : *box;
        }
    }
    for (auto* child : object.ChildrenSnapshot()) {
        BuildObject(st, *child, clip);
    }
}

}

void Canvas::BuildMesh()
{
    mesh_.Clear();
    mesh_.worldSpace = renderMode != RenderMode::ScreenSpaceOverlay;
    mesh_.sortingOrder = sortingOrder;
    BuildState st { *this, mesh_ };
    BuildObject(st, Owner(), std::nullopt);
}

std::optional<Vec2> Canvas::WorldToScreen(Vec3 world) const
{
    if (renderMode != RenderMode::WorldSpace) {
        return Vec2 { world.x, world.y };
    }
    auto cam = CurrentCamera();
    if (!cam) {
        return std::nullopt;
    }
    Vec4 clip = cam->viewProjection * Vec4(world, 1.0f);
    // Points at or behind the camera plane have no usable perspective divide and would otherwise
    // come out mirrored.
    if (clip.w <= Math::Epsilon) {
        return std::nullopt;
    }
    Vec2 ndc { clip.x / clip.w, clip.y / clip.w };
    // Maps -1..1 onto the viewport: with x = 100 and width 800, an ndc.x of 0.5 gives 100 + 0.75 *
    // 800 = 700.
    return Vec2 { cam->viewport.x + (ndc.x * 0.5f + 0.5f) * cam->viewport.width,
        cam->viewport.y + (ndc.y * 0.5f + 0.5f) * cam->viewport.height };
}

std::optional<Rect> Canvas::ScreenBox(RectTransform& rt) const
{
    // Starts inverted so that the first corner sets both bounds.
    Vec2 mn { INFINITY }, mx { -INFINITY };
    for (auto& c : rt.GetWorldCorners()) {
        auto s = WorldToScreen(c);
        if (!s) {
            return std::nullopt;
        }
        mn = glm::min(mn, *s);
        mx = glm::max(mx, *s);
    }
    return Rect::MinMax(mn, mx);
}

std::optional<Vec3> Canvas::ScreenToPlane(Vec2 screen, RectTransform& plane) const
{
    Vec3 origin, direction;
    if (renderMode != RenderMode::WorldSpace) {
        // In the screen modes the line runs straight along z through the pixel, starting far in
        // front of the interface.
        origin = { screen.x, screen.y, -1.0e6f };
        direction = { 0.0f, 0.0f, 1.0f };
    } else {
        auto cam = CurrentCamera();
        if (!cam || cam->viewport.width <= 0.0f || cam->viewport.height <= 0.0f) {
            return std::nullopt;
        }
        Mat4 inv = glm::inverse(cam->viewProjection);
        Vec2 ndc { (screen.x - cam->viewport.x) / cam->viewport.width * 2.0f - 1.0f,
            (screen.y - cam->viewport.y) / cam->viewport.height * 2.0f - 1.0f };
        // Unprojects the pixel at two depths; the line through both points is what the camera sees
        // under it.
        Vec4 a = inv * Vec4(ndc, -1.0f, 1.0f);
        Vec4 b = inv * Vec4(ndc, 1.0f, 1.0f);
        if (std::abs(a.w) < Math::Epsilon || std::abs(b.w) < Math::Epsilon) {
            return std::nullopt;
        }
        origin = Vec3(a) / a.w;
        direction = Vec3(b) / b.w - origin;
    }
    Vec3 p0 = plane.LocalToWorld({ 0.0f, 0.0f });
    Vec3 normal = plane.Owner().GetTransform().TransformDirection({ 0.0f, 0.0f, 1.0f });
    float denom = glm::dot(normal, direction);
    if (std::abs(denom) < Math::Epsilon) {
        return std::nullopt;
    }
    // The direction need not be unit length, since its length cancels between t and the final
    // product.
    float t = glm::dot(normal, p0 - origin) / denom;
    return origin + direction * t;
}

std::vector<Canvas*> Canvas::RootCanvases(World& world) { return UiRegistry::Of(world).RootCanvases(); }

}
