/*
 * Builds and searches the tables an animator plays. Transitions hold indices into their layer's
 * state list, so states have to be added before the transitions that name them. Lookups are linear
 * scans by name, and the first match wins when a name occurs twice.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/assets/AnimationClip.h"

namespace engine {

int AnimatorController::Layer::FindState(std::string_view stateName) const
{
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i].name == stateName) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int AnimatorController::Layer::AddState(std::string stateName, std::shared_ptr<const AnimationClip> clip, bool loop)
{
    states.push_back({ std::move(stateName), std::move(clip), loop, 1.0f });
    return static_cast<int>(states.size()) - 1;
}

bool AnimatorController::Layer::AddTransition(std::string_view from, std::string_view to, std::string trigger)
{
    // The empty bool name leaves the trigger as the only condition; with an empty trigger too, the
    // transition waits for its exit time.
    return AddBoolTransition(from, to, {}, true, std::move(trigger));
}

bool AnimatorController::Layer::AddBoolTransition(std::string_view from, std::string_view to, std::string boolName, bool boolValue,
                                                  std::string trigger)
{
    // AnyState and a failed FindState are both -1, so the test below looks at the name again to
    // tell them apart.
    const int fromIndex = from == "Any" ? AnyState : FindState(from);
    const int toIndex = FindState(to);
    if ((fromIndex < 0 && from != "Any") || toIndex < 0) {
        return false;
    }
    transitions.push_back({ fromIndex, toIndex, std::move(trigger), std::move(boolName), boolValue, 1.0f });
    return true;
}

AnimatorController::Layer& AnimatorController::AddLayer(std::string name)
{
    layers.push_back({});
    layers.back().name = std::move(name);
    // The reference points into the vector, so a later AddLayer may invalidate it.
    return layers.back();
}

void AnimatorController::AddParameter(std::string name, ParameterType type) { parameters.push_back({ std::move(name), type }); }

const AnimatorController::Parameter* AnimatorController::FindParameter(std::string_view name) const
{
    for (auto& p : parameters) {
        if (p.name == name) {
            return &p;
        }
    }
    return nullptr;
}

}
