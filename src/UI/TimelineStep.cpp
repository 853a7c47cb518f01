/*
 * Numbers the step's three labels once at start, then shows one look at a time by comparing step
 * with the current step.
 */
#include "UI/TimelineStep.h"

#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"

#include <string>

void TimelineStep::Start()
{
    for (auto* number : { nbValid.Get(), nbNormal.Get(), nbCurrent.Get() }) {
        if (number) {
            number->SetText(std::to_string(step + 1));
        }
    }
}

void TimelineStep::SetState(int currentStep)
{
    // For step 2, currentStep 1 shows normal, 2 current, 3 valid.
    if (auto* look = normal.Get()) {
        look->SetActive(currentStep < step);
    }
    if (auto* look = current.Get()) {
        look->SetActive(currentStep == step);
    }
    if (auto* look = valid.Get()) {
        look->SetActive(step < currentStep);
    }
}
