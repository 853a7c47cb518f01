/*
 * Combines the settings of nested groups by walking from an object up to its root canvas, and
 * fades a group's alpha over time. The three queries share one walk and differ in what they gather
 * and when they stop.
 */
#include "engine/ui/CanvasGroup.h"

#include "engine/core/Component.h"
#include "engine/core/Tween.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

Routine FadeAlpha(Ref<CanvasGroup> group, float duration, float from, float to)
{
    return Tween(duration, from, to, [group](float alpha) {
        if (auto* g = group.Get()) {
            g->alpha = alpha;
        }
    });
}

namespace {
// Calls visit(group) from the object upwards until it returns false, a group
// ignores its parents, or a root canvas is passed.
template<typename F>
void WalkGroups(const SceneObject& object, F visit)
{
    for (auto* o = &object; o; o = o->Parent()) {
        bool stop = false;
        for (auto* g : o->GetComponents<CanvasGroup>()) {
            if (!g->IsEnabled()) {
                continue;
            }
            if (!visit(*g)) {
                return;
            }
            // Takes effect after the loop, so other groups on the same object still count.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) {
            return;
        }
        // Checked after the groups, so those on the root canvas object itself are included.
        if (auto* c = o->GetComponent<Canvas>(); c && c->IsRootCanvas()) {
            return;
        }
    }
}
}

float CanvasGroup::EffectiveAlpha(const SceneObject& object)
{
    float a = 1.0f;
    WalkGroups(object, [&](const CanvasGroup& g) {
        // Nested groups at 0.5 and 0.4 give 0.2; no group at all gives 1.
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::BlocksRaycasts(const SceneObject& object)
{
    bool blocks = true;
    WalkGroups(object, [&](const CanvasGroup& g) {
        blocks = g.blocksRaycasts;
        // The first group that says false settles the answer and ends the walk, so a true further
        // up cannot override it.
        return blocks;
    });
    return blocks;
}

bool CanvasGroup::Interactable(const SceneObject& object)
{
    bool on = true;
    WalkGroups(object, [&](const CanvasGroup& g) {
        on = g.interactable;
        return on;
    });
    return on;
}

}
