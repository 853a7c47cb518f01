#pragma once

#include "engine/anim/Animator.h"

#include <string>
#include <vector>

// Whether the animator's current state on `layer` bears one of `states`.
// Hotspots and selling points fire a car trigger only from the states
// listed, so that a door already opening is not asked to open again.
inline bool InOneOfStates(const engine::Animator* animator, int layer, const std::vector<std::string>& states)
{
    if (!animator || layer < 0 || layer >= animator->GetLayerCount()) {
        return false;
    }
    auto current = animator->GetCurrentAnimatorStateInfo(layer);
    for (const auto& name : states) {
        if (current.IsName(name)) {
            return true;
        }
    }
    return false;
}
