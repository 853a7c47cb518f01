/*
 * Listens to its own rectangle while enabled and, 0.2 s after a size change, refreshes each
 * ScrollSnap found from its object down; disabling ends the subscription, and enabling makes a new
 * one.
 */
#include "UI/SlideSnapPanel.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollSnap.h"

void SlideSnapPanel::OnEnable()
{
    if (auto* rect = GetComponent<engine::ui::RectTransform>()) {
        sizeConnection_ = rect->sizeChanged.Add(this, [this](engine::ui::RectTransform&) { Invoke("ResetScroll", 0.2f, [this] { ResetScroll(); }); });
    }
}

void SlideSnapPanel::OnDisable()
{
    sizeConnection_.Disconnect();
}

void SlideSnapPanel::ResetScroll()
{
    for (auto* snap : Owner().GetComponentsInChildren<engine::ui::ScrollSnap>()) {
        snap->Refresh();
    }
}
