#include "UI/FrameUI.h"

#include "UI/CarOptimizationUI.h"
#include "UI/ModificationMaskUI.h"
#include "UI/VersionMenu.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"

#include <utility>

void FrameUI::Awake()
{
    if (auto* content = mainUI.Get()) {
        content->SetActive(false);
    }
    modificationMaskUI = GetComponentInChildren<ModificationMaskUI>(true);
    if (auto* group = mainCanvasGroup.Get()) {
        group->alpha = 0.0f;
        group->blocksRaycasts = false;
    }
}

void FrameUI::Show()
{
    if (auto* content = mainUI.Get()) {
        content->SetActive(true);
    }
    // Not kept in displayRoutine: a running fade is never stopped.
    (void)StartRoutine(DisplayRoutine(true));
    if (auto* overlay = carOptimizationUI.Get()) {
        overlay->UpdatePosition(true);
    }
    if (auto* bar = versionMenu.Get()) {
        bar->UpdatePosition(true);
    }
}

void FrameUI::Hide()
{
    if (auto* mask = Mask()) {
        mask->Close();
    }
    (void)StartRoutine(DisplayRoutine(false));
    if (auto* overlay = carOptimizationUI.Get()) {
        overlay->UpdatePosition(false);
    }
    if (auto* bar = versionMenu.Get()) {
        bar->UpdatePosition(false);
    }
}

ModificationMaskUI* FrameUI::Mask()
{
    if (!modificationMaskUI) {
        modificationMaskUI = GetComponentInChildren<ModificationMaskUI>(true);
    }
    return modificationMaskUI.Get();
}

// A third of a second from the current alpha to the end value. The hit flag
// only changes at the end, so a panel takes no touches while it fades in and
// keeps them while it fades out. A panel that is already shown, or not fully
// shown when asked to hide, is left as it is: the running fade (if any)
// finishes its job.
engine::Routine FrameUI::DisplayRoutine(bool display)
{
    float end = display ? 1.0f : 0.0f;
    if (display) {
        if (auto* content = mainUI.Get()) {
            content->SetActive(true);
        }
        co_await engine::EndOfFrame {};
        if (auto* mask = Mask()) {
            mask->Open();
        }
    }
    auto* group = mainCanvasGroup.Get();
    if (!group) {
        displayRoutine.Reset();
        if (!display) {
            if (auto* content = mainUI.Get()) {
                content->SetActive(false);
            }
        }
        co_return;
    }
    if (display ? group->alpha > 0.0f : group->alpha < 1.0f) {
        displayRoutine.Reset();
        co_return;
    }
    auto fade = engine::ui::FadeAlpha(mainCanvasGroup, 1.0f / 3.0f, group->alpha, end);
    co_await std::move(fade);
    if (auto* g = mainCanvasGroup.Get()) {
        g->blocksRaycasts = display;
    }
    displayRoutine.Reset();
    if (!display) {
        if (auto* content = mainUI.Get()) {
            content->SetActive(false);
        }
    }
}
