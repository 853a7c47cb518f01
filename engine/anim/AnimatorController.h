#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class AnimationClip;

// The definition an Animator plays: parameters, and layers of named states
// linked by transitions. Made from a model's "Animator" extras or in code;
// shared by every animator that plays it.
class AnimatorController {
public:
    enum class ParameterType { Trigger, Bool };
    struct Parameter {
        std::string name;
        ParameterType type { ParameterType::Trigger };
    };

    struct State {
        std::string name;
        // No clip: the state holds whatever pose the nodes have.
        std::shared_ptr<const AnimationClip> clip;
        bool loop { false };
        float speed { 1.0f };
    };

    static constexpr int AnyState = -1;

    // Conditions: the trigger when set, and the bool when set must have
    // `boolValue`. With neither, the transition leaves when the state's
    // normalized time reaches `exitTime` (the end of its clip by default).
    struct Transition {
        int from { AnyState };
        int to { 0 };
        std::string trigger;
        std::string boolName;
        bool boolValue { true };
        float exitTime { 1.0f };
    };

    struct Layer {
        std::string name;
        int defaultState { 0 };
        std::vector<State> states;
        std::vector<Transition> transitions;

        // The index of the state, -1 when absent.
        int FindState(std::string_view stateName) const;
        int AddState(std::string stateName, std::shared_ptr<const AnimationClip> clip = nullptr, bool loop = false);
        // By state names ("Any" for any state); false when a name is unknown.
        bool AddTransition(std::string_view from, std::string_view to, std::string trigger = {});
        bool AddBoolTransition(std::string_view from, std::string_view to, std::string boolName, bool boolValue, std::string trigger = {});
    };

    std::vector<Parameter> parameters;
    std::vector<Layer> layers;

    Layer& AddLayer(std::string name);
    void AddParameter(std::string name, ParameterType type);
    const Parameter* FindParameter(std::string_view name) const;
};

}
