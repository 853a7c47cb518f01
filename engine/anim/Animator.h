#pragma once

#include "engine/assets/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ComponentData;
class SceneObject;

// What GetCurrentAnimatorStateInfo reports of a layer.
//
// normalizedTime is the time in the state over its length, and it keeps
// growing past 1 for looping and non-looping states alike: its integer part
// counts the completed passes (a non-looping state holds its last pose from
// 1 on). A state without a clip has a length of 1 second.
struct AnimatorStateInfo {
    std::string name;
    float normalizedTime { 0.0f };
    float length { 0.0f };
    bool loop { false };
    float speed { 1.0f };

    bool IsName(std::string_view stateName) const { return !name.empty() && name == stateName; }
};

// Plays an AnimatorController on the nodes of a model: each layer is in one
// state at a time, triggers and bools move layers along their transitions,
// and each state's clip poses the nodes its curves name, found by path from
// the binding root (the model root for imported models, else this object).
//
// Each frame step (scaled time, times `speed` and the state's speed), for
// each layer in order:
//
//   1. transitions: the first transition, in definition order, from the
//      current state (or from any state, to another one) whose conditions
//      hold fires: it consumes its trigger and enters its target at time 0;
//   2. time: the state's time advances by the frame's delta;
//   3. pose: the state's clip is sampled at that time (wrapped for a
//      looping state, held at the end otherwise); later layers win.
//
//   frame  what was asked        layer state   normalizedTime (clip 0.1 s, 20 ms frames)
//   0      SetTrigger("Open")    Closed        0
//   1                            Opening       0.2
//   5                            Opening       1.0
//   6      (exit time reached)   Open          0.02 / length of Open
//
// A trigger stays set until a transition consumes it or ResetTrigger.
class Animator : public Component {
public:
    // Definition.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& Controller() const { return controller_; }
    void SetBindingRoot(SceneObject* root);
    float speed { 1.0f };

    // Parameters. An unknown name is logged and ignored.
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;

    // Layers and states.
    int GetLayerCount() const;
    // -1 when there is no layer of that name.
    int GetLayerIndex(std::string_view layerName) const;
    std::string GetLayerName(int layer) const;
    // Empty info (no name) for a layer that does not exist.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    bool HasState(int layer, std::string_view stateName) const;
    // Enters the state at once at that normalized time and poses the nodes.
    // Layer -1 takes the first layer that has the state.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0.0f);

    // The factory of "Animator" records in model extras: layers, states with
    // clip names of the model's animations, transitions and parameters.
    static Animator* FromData(SceneObject& object, const ComponentData& fields);
    // Adds that factory to the world's component registry.
    static void Register(World& world);

protected:
    void Update() override;

private:
    struct Binding {
        Ref<SceneObject> target;
        const AnimationClip::Curve* curve { nullptr };
    };
    struct LayerState {
        int state { -1 };
        // Time in the state in microsecond ticks: sums of frame ticks stay
        // exact, so 20 ms frames land exactly on clip ends.
        double ticks { 0.0 };
        double Seconds() const { return ticks / 1e6; }
    };

    void Reset();
    void Bind();
    void Step(double deltaTicks);
    bool Holds(const AnimatorController::Transition& t) const;
    double StateLength(int layer, int state) const;
    void Pose(int layer);
    int ParameterIndex(std::string_view name, AnimatorController::ParameterType type) const;

    std::shared_ptr<const AnimatorController> controller_;
    Ref<SceneObject> bindingRoot_;
    bool hasBindingRoot_ { false };
    bool bound_ { false };
    std::vector<LayerState> layers_;
    std::vector<uint8_t> values_; // one per parameter: trigger set, or bool value
    std::vector<std::vector<std::vector<Binding>>> bindings_; // [layer][state]
};

}
