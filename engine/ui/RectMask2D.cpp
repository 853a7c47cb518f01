/*
 * Decides whether a screen point can hit an object: each enabled mask above it must contain the
 * point, and the first that does not rejects it.
 */
#include "engine/ui/RectMask2D.h"

#include "engine/core/Component.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

bool RectMask2D::PassesMasks(SceneObject& object, Vec2 screen)
{
    // Starting at the parent leaves out a mask on the object itself.
    for (auto* o = object.Parent(); o; o = o->Parent()) {
        auto* mask = o->GetComponent<RectMask2D>();
        auto* rt = o->GetComponent<RectTransform>();
        if (!mask || !mask->IsEnabled() || !rt) {
            continue;
        }
        auto* canvas = o->GetComponentInParent<Canvas>();
        if (!canvas) {
            continue;
        }
        auto world = canvas->RootCanvas().ScreenToPlane(screen, *rt);
        if (!world || !rt->GetRect().Contains(rt->WorldToLocal(*world))) {
            return false;
        }
    }
    return true;
}

}
