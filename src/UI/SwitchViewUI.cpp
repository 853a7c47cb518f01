/*
 * Recomputes the switch's visibility and position from the other panels every frame, so it keeps
 * no state of its own and no panel has to notify it.
 */
#include "UI/SwitchViewUI.h"

#include "UI/ARDisplayWindow.h"
#include "UI/FrameUI.h"

#include "engine/core/SceneObject.h"
#include "engine/core/ScreenSize.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"

#include <algorithm>

namespace {

// A null panel, or one without its mainUI, counts as closed.
bool ContentShown(const FrameUI* panel)
{
    return panel && panel->mainUI && panel->mainUI->ActiveSelf();
}

}

void SwitchViewUI::Awake()
{
    rectTransform = GetComponent<engine::ui::RectTransform>();
}

void SwitchViewUI::Update()
{
    const bool carViewVisible = carDisplayUI && carDisplayUI->canvasGroup && carDisplayUI->canvasGroup->alpha > 0.0f;
    if (auto* button = mainUI.Get()) {
        button->SetActive(carViewVisible && !ContentShown(bootOrganizerUIManager.Get()) && !ContentShown(uspUI.Get()));
    }
    const bool panelOpen = std::any_of(frames.begin(), frames.end(), [](const engine::Ref<FrameUI>& f) { return ContentShown(f.Get()); });
    if (auto* rect = rectTransform.Get()) {
        // Upright with a frame open gives (-37, -180); closing the frame or turning to landscape
        // gives (0, 0) at the next update.
        const bool aside = panelOpen && !engine::ScreenSize::Of(GetWorld()).IsLandscape();
        rect->SetAnchoredPosition(aside ? engine::Vec2(-37.0f, -180.0f) : engine::Vec2(0.0f, 0.0f));
    }
}
