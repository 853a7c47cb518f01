/*
 * Turns the sizes that components report into final rects, one axis at a time. CalcSizes gathers
 * sizes from the leaves up into layout_, where Min, Preferred and Flexible read them, and
 * SetLayouts then runs the controllers from the root down. After both axes, SyncAndCollect writes
 * the Transforms, and Rebuild announces the rects whose size changed. Below the root, the walks
 * visit active children only.
 */
#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/Component.h"
#include "engine/ui/LayoutInterfaces.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace engine::ui {

namespace {

// Callers loop over this separate list, not over the component array, while callbacks run. A
// disabled component, or one waiting to be destroyed, has no say in the layout.
template<typename I>
std::vector<I*> Interfaces(SceneObject& object)
{
    std::vector<I*> out;
    for (size_t i = 0; i < object.ComponentCount(); ++i) {
        auto* c = object.ComponentAt(i);
        if (c && c->IsEnabled() && !c->IsDestroyRequested()) {
            if (auto* iface = dynamic_cast<I*>(c)) {
                out.push_back(iface);
            }
        }
    }
    return out;
}

// A child without a RectTransform ends the walk there: rects further below it are not reached.
std::vector<RectTransform*> ActiveChildRects(RectTransform& rt)
{
    std::vector<RectTransform*> out;
    for (auto* child : rt.Owner().ChildrenSnapshot()) {
        if (!child->ActiveSelf()) {
            continue;
        }
        if (auto* crt = child->GetComponent<RectTransform>()) {
            out.push_back(crt);
        }
    }
    return out;
}

void CalcSizes(RectTransform& rt, int axis)
{
    for (auto* child : ActiveChildRects(rt)) {
        CalcSizes(*child, axis);
    }
    LayoutRebuilder::ComputeElementSizes(rt, axis);
}

void SetLayouts(RectTransform& rt, int axis)
{
    auto controllers = Interfaces<ILayoutController>(rt.Owner());
    // Self controllers first: a group lays out inside the size its fitter gave it.
    std::stable_partition(controllers.begin(), controllers.end(), [](ILayoutController* c) { return c->IsSelfController(); });
    for (auto* c : controllers) {
        c->SetLayout(axis);
    }
    for (auto* child : ActiveChildRects(rt)) {
        SetLayouts(*child, axis);
    }
}

void SyncAndCollect(RectTransform& rt, std::vector<Ref<RectTransform>>& changed)
{
    rt.SyncTransform();
    for (auto* child : ActiveChildRects(rt)) {
        SyncAndCollect(*child, changed);
    }
    // Parents are synced before their children but listed after them, so a child's sizeChanged
    // comes before its parent's.
    changed.emplace_back(&rt);
}

}

// The three sizes are settled separately, and a negative value counts as no opinion. With
// preferred 100 at priority 0 and 60 at priority 1 the result is 60; if the second element reports
// -1 instead, 100 stands. Without any element all sizes are 0.
void LayoutRebuilder::ComputeElementSizes(RectTransform& rt, int axis)
{
    float values[3] { 0.0f, 0.0f, 0.0f };
    int priorities[3] { INT_MIN, INT_MIN, INT_MIN };
    for (auto* e : Interfaces<ILayoutElement>(rt.Owner())) {
        e->CalculateLayoutInput(axis);
        float v[3] { e->MinSize(axis), e->PreferredSize(axis), e->FlexibleSize(axis) };
        for (int k = 0; k < 3; ++k) {
            if (v[k] >= 0.0f && e->LayoutPriority() >= priorities[k]) {
                // Same priority: the larger value wins, so two opinions never shrink a widget.
                if (e->LayoutPriority() > priorities[k] || v[k] > values[k]) {
                    values[k] = v[k];
                }
                priorities[k] = e->LayoutPriority();
            }
        }
    }
    rt.layout_.min[axis] = values[0];
    // Lifted to the minimum, so a preferred size is never below it.
    rt.layout_.preferred[axis] = std::max(values[0], values[1]);
    rt.layout_.flexible[axis] = values[2];
}

float LayoutRebuilder::Min(RectTransform& rt, int axis) { return rt.layout_.min[axis]; }
float LayoutRebuilder::Preferred(RectTransform& rt, int axis) { return rt.layout_.preferred[axis]; }
float LayoutRebuilder::Flexible(RectTransform& rt, int axis) { return rt.layout_.flexible[axis]; }

void LayoutRebuilder::Rebuild(RectTransform& root)
{
    for (int axis = 0; axis < 2; ++axis) {
        CalcSizes(root, axis);
        SetLayouts(root, axis);
    }
    // Held as Ref and checked again in the loop, because a listener may destroy a widget still
    // waiting its turn.
    std::vector<Ref<RectTransform>> rects;
    SyncAndCollect(root, rects);
    // Raised after the whole pass, so every listener sees final rects.
    for (auto& ref : rects) {
        auto* rt = ref.Get();
        if (!rt) {
            continue;
        }
        Vec2 size = rt->GetRect().Size();
        bool seen = rt->sizeSeen_;
        bool changed = seen && size != rt->lastSize_;
        // Stored before the event is raised, so a listener that starts another pass does not meet
        // the same change again.
        rt->sizeSeen_ = true;
        rt->lastSize_ = size;
        if (changed) {
            rt->sizeChanged.Invoke(*rt);
        }
    }
}

}
