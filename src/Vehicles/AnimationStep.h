#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {
class Animator;
class ComponentData;
}

// One trigger, set on an animator only while that animator's layer is in
// one of the listed states, so that a step never restarts a door that is
// already moving or opens one that is open. An empty trigger does nothing.
// Accessories, selling points and boot demos all author their steps so.
struct AnimationStep {
    std::string animationToLaunch;
    std::vector<std::string> animationStatesToCheck;
    int animationLayerToCheck { 0 };
};

// A step from its model record {animationToLaunch, animationStatesToCheck,
// animationLayerToCheck}, and the list of such records under `key`.
AnimationStep ReadAnimationStep(const engine::ComponentData& data);
std::vector<AnimationStep> ReadAnimationSteps(const engine::ComponentData& fields, std::string_view key);

// Whether the step's animator layer stands in one of its states.
bool AnimationStepApplies(const engine::Animator* animator, const AnimationStep& step);

// Sets the step's trigger when it applies; true when it was set.
bool FireAnimationStep(engine::Animator* animator, const AnimationStep& step, bool log);
