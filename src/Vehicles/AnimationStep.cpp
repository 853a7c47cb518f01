#include "Vehicles/AnimationStep.h"

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"

bool FireAnimationStep(engine::Animator* animator, const std::string& trigger, const std::vector<std::string>& statesToCheck, int layer,
                       bool log)
{
    if (!animator || trigger.empty()) {
        return false;
    }
    auto state = animator->GetCurrentAnimatorStateInfo(layer);
    for (const std::string& name : statesToCheck) {
        if (state.IsName(name)) {
            animator->SetTrigger(trigger);
            if (log) {
                engine::Log::Info("Launch Animation : " + trigger);
            }
            return true;
        }
    }
    return false;
}
