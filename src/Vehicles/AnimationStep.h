#pragma once

#include <string>
#include <vector>

namespace engine {
class Animator;
}

// A trigger fired only while an animator stands in one of the named states
// on one layer, so that a step never restarts a door that is already moving
// or opens one that is open. True when the trigger was set.
bool FireAnimationStep(engine::Animator* animator, const std::string& trigger, const std::vector<std::string>& statesToCheck, int layer,
                       bool log);
