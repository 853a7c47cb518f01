/*
 * Keeps a percentage badge visible through a small budget that each new value tops up and each
 * frame drains. SetScale writes the text and adds to the budget; Update fades the group in while
 * some budget remains and out once it is gone.
 */
#include "Interaction/DisplayScale.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

#include <algorithm>
#include <string>

void DisplayScale::SetScale(int percent)
{
    if (auto* text = scaleTextUi.Get()) {
        text->SetText(std::to_string(percent) + "%");
    }
    // One call buys two frames at 0.1 a frame; the cap stops a long pinch from holding the badge
    // up long afterwards.
    timeToDisplay = std::min(timeToDisplay + 0.2f, 1.0f);
}

void DisplayScale::OnEnable()
{
    // Only the first enabling resets the opacity; later ones keep the group as it is.
    if (groupTaken_) {
        return;
    }
    groupTaken_ = true;
    canvasGroup = GetComponent<engine::ui::CanvasGroup>();
    if (auto* group = canvasGroup.Get()) {
        group->alpha = 0.0f;
    }
}

void DisplayScale::Update()
{
    timeToDisplay = std::max(timeToDisplay - 0.1f, 0.0f);
    auto* group = canvasGroup.Get();
    if (!group) {
        return;
    }
    const float dt = GetWorld().GetTime().deltaTime();
    if (timeToDisplay > 0.0f) {
        group->alpha = std::min(group->alpha + dt, 1.0f);
    } else {
        // Fading out runs at twice the speed of fading in: half a second from full, against one
        // second to reach it.
        group->alpha = std::max(group->alpha - 2.0f * dt, 0.0f);
    }
}
