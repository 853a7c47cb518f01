/*
 * Each frame works out whether the backdrop is needed, then switches it on at once or starts the
 * routine that fades it out and switches it off. The running routine's handle keeps a second fade
 * from starting.
 */
#include "UI/UIBackground.h"

#include "AppManagement/AppUIManager.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

void UIBackground::Update()
{
    auto* app = AppUIManager::instance();
    auto* backdrop = ui.Get();
    if (!app || !backdrop) {
        return;
    }
    const bool screenUp = std::any_of(alwaysDisplayObjects.begin(), alwaysDisplayObjects.end(),
        [](const engine::Ref<engine::SceneObject>& o) { return o && o->ActiveInHierarchy(); });
    // In the 3D studio, a car view that is not set counts the same as a hidden one.
    const bool studioWithoutCarView = app->mode == AppUIManager::CarDisplay3D && !(carDisplayObject && carDisplayObject->ActiveInHierarchy());
    const bool needed = screenUp || studioWithoutCarView;
    if (needed && !backdrop->ActiveSelf()) {
        backdrop->SetActive(true);
    }
    // A fade-out under way runs to its end even when the backdrop is needed again.
    if (!needed && backdrop->ActiveSelf() && !disappearRoutine.IsRunning()) {
        disappearRoutine = StartRoutine(Disappear());
    }
}

engine::Routine UIBackground::Disappear()
{
    while (canvasGroup && canvasGroup->alpha > 0.0f) {
        // Alpha drops by 2 per second: a frame of 0.1 s takes off 0.2, so a full fade lasts 0.5 s.
        canvasGroup->alpha -= 2.0f * GetWorld().GetTime().deltaTime();
        co_await engine::NextFrame {};
    }
    if (auto* backdrop = ui.Get()) {
        backdrop->SetActive(false);
    }
    // Showing the backdrop only activates it, so its alpha must be back at 1 beforehand or it
    // would return invisible.
    if (auto* group = canvasGroup.Get()) {
        group->alpha = 1.0f;
    }
    disappearRoutine.Reset();
}
