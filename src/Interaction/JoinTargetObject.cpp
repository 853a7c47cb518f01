#include "Interaction/JoinTargetObject.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace {

// The screen rectangle over a widget's four corners; empty without a canvas.
engine::ui::Rect ScreenRectOf(engine::SceneObject& widget)
{
    auto* rect = widget.GetComponent<engine::ui::RectTransform>();
    auto* canvas = widget.GetComponentInParent<engine::ui::Canvas>();
    if (!rect || !canvas) {
        return {};
    }
    auto& root = canvas->RootCanvas();
    root.UpdateLayout();
    bool any = false;
    engine::Vec2 lo { 0.0f }, hi { 0.0f };
    for (engine::Vec3 corner : rect->GetWorldCorners()) {
        auto screen = root.WorldToScreen(corner);
        if (!screen) {
            continue;
        }
        lo = any ? glm::min(lo, *screen) : *screen;
        hi = any ? glm::max(hi, *screen) : *screen;
        any = true;
    }
    return any ? engine::ui::Rect::MinMax(lo, hi) : engine::ui::Rect {};
}

}

void JoinTargetObject::Start()
{
    if (isUITarget) {
        if (auto* widget = source.Get()) {
            sourceScreenRect = ScreenRectOf(*widget);
        }
    }
}

void JoinTargetObject::LateUpdate()
{
    auto* from = source.Get();
    auto* to = target.Get();
    if (!from || !to) {
        return;
    }
    if (auto* joint = renderer.Get()) {
        joint->SetEnabled(!isUITarget);
    }
    if (auto* ribbon = line.Get()) {
        ribbon->SetEnabled(isUITarget);
    }
    const engine::Vec3 targetPoint = to->GetTransform().Position();
    if (!isUITarget) {
        Stretch(from->GetTransform().Position(), targetPoint);
        return;
    }
    auto* camera = engine::Camera::Main(GetWorld());
    if (!camera) {
        return;
    }
    engine::Vec3 sourcePoint = camera->ScreenToWorldPoint({ sourceScreenRect.x, sourceScreenRect.y, ScreenSourceDepth });
    Stretch(sourcePoint, targetPoint);
    if (auto* ribbon = line.Get()) {
        ribbon->SetPositions({ targetPoint, sourcePoint });
        ribbon->startWidth = lineWidth;
        ribbon->endWidth = 0.0f;
    }
}

void JoinTargetObject::Stretch(engine::Vec3 from, engine::Vec3 to)
{
    engine::Vec3 span = to - from;
    float distance = glm::length(span);
    auto& t = GetTransform();
    // The joint mesh is modelled along +y: look along the span, then tip the
    // look axis over onto y. Two points too close give no direction, so the
    // joint keeps its turn and only shrinks.
    if (distance >= MinSpan) {
        t.SetRotation(engine::Math::LookRotation(span, engine::Math::Up) * engine::Math::Euler(90.0f, 0.0f, 0.0f));
    }
    // The root's scale would stretch the joint again; a joint that is its
    // own root (or a flat root) is taken as unscaled.
    auto& root = Owner().Root();
    float rootScaleY = &root == &Owner() ? 1.0f : root.GetTransform().LocalScale().y;
    if (rootScaleY == 0.0f) {
        rootScaleY = 1.0f;
    }
    t.SetLocalScale({ jointScaleFactor, distance * meshStretchFactor / rootScaleY, jointScaleFactor });
    t.SetPosition((from + to) * 0.5f);
}
