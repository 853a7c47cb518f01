/*
 * Answers a yes-or-no query from the current state of an animator's layer 0.
 */
#include "AppManagement/Utils/AnimationUtils.h"

#include "engine/anim/Animator.h"

namespace Utils {

bool Animation::AnimatorIsPlaying(const engine::Animator& animator)
{
    auto info = animator.GetCurrentAnimatorStateInfo(0);
    return info.length > info.normalizedTime;
}

}
