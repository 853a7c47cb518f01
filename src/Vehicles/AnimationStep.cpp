/*
 * Reads animation steps from model data and fires them on an animator. FireAnimationStep asks
 * AnimationStepApplies first, so the check and the firing follow one rule.
 */
#include "Vehicles/AnimationStep.h"

#include "Vehicles/AnimatorStates.h"

#include "engine/anim/Animator.h"
#include "engine/assets/ComponentData.h"
#include "engine/core/Log.h"

AnimationStep ReadAnimationStep(const engine::ComponentData& data)
{
    AnimationStep step;
    step.animationToLaunch = data.GetString("animationToLaunch");
    for (const auto& state : data.GetArray("animationStatesToCheck")) {
        step.animationStatesToCheck.push_back(state.AsString());
    }
    step.animationLayerToCheck = data.GetInt("animationLayerToCheck");
    return step;
}

std::vector<AnimationStep> ReadAnimationSteps(const engine::ComponentData& fields, std::string_view key)
{
    std::vector<AnimationStep> out;
    for (const auto& step : fields.GetArray(key)) {
        // Steps keep the order of their records.
        out.push_back(ReadAnimationStep(step));
    }
    return out;
}

bool AnimationStepApplies(const engine::Animator* animator, const AnimationStep& step)
{
    // The empty trigger is ruled out first, without looking at the animator.
    return !step.animationToLaunch.empty() && InOneOfStates(animator, step.animationLayerToCheck, step.animationStatesToCheck);
}

bool FireAnimationStep(engine::Animator* animator, const AnimationStep& step, bool log)
{
    // The animator is used below without a null test of its own, so this relies on InOneOfStates
    // answering false for null.
    if (!AnimationStepApplies(animator, step)) {
        return false;
    }
    animator->SetTrigger(step.animationToLaunch);
    if (log) {
        engine::Log::Info("Launch Animation : " + step.animationToLaunch);
    }
    return true;
}
