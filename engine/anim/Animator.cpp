/*
 * Plays named states on independent layers, moving between them on triggers, bools or elapsed
 * time, and writes the current clip's curves into scene object transforms. A shared, read-only
 * controller holds the definition; this component keeps the current state, the position in ticks
 * and the parameter values, in arrays that share the controller's indices. Each update runs one
 * step, which binds curves to objects if needed, then for each layer takes at most one transition,
 * advances time and poses. Replacing the controller resets all of that state. A factory registered
 * with the world builds the same setup from component data.
 */
#include "engine/anim/Animator.h"

#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/ModelAsset.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <cmath>

namespace engine {

namespace {

// Definitions come from outside (model extras); bound them.
constexpr size_t MaxLayers = 64;
constexpr size_t MaxStates = 256;
constexpr size_t MaxTransitions = 1024;
constexpr size_t MaxParameters = 256;

// Playback positions are kept in ticks as doubles, so this factor turns seconds into ticks without
// integer rounding.
constexpr double TicksPerSecond = static_cast<double>(Time::TicksPerSecond);

}

// Swapping the controller loses all playback state and parameter values, because indices and curve
// pointers from the old one mean nothing in the new one. A null controller leaves the animator
// idle.
void Animator::SetController(std::shared_ptr<const AnimatorController> controller)
{
    controller_ = std::move(controller);
    Reset();
}

// The separate flag records that a root was given. If that object can no longer be resolved, Bind
// then binds nothing instead of falling back to the owner. Playback state is kept; only the
// bindings are rebuilt, at the next Bind.
void Animator::SetBindingRoot(SceneObject* root)
{
    bindingRoot_ = root;
    hasBindingRoot_ = root != nullptr;
    bound_ = false;
}

// Bindings go too, since they hold raw pointers to curves inside the controller's clips. The
// binding root survives, so it can be set before or after the controller.
void Animator::Reset()
{
    layers_.clear();
    values_.clear();
    bindings_.clear();
    bound_ = false;
    if (!controller_) {
        return;
    }
    for (auto& layer : controller_->layers) {
        LayerState s;
        if (!layer.states.empty()) {
            // An out-of-range default falls back to the first state: with 3 states, both -1 and 5
            // give 0. A layer without states is left as constructed.
            s.state = layer.defaultState >= 0 && layer.defaultState < static_cast<int>(layer.states.size()) ? layer.defaultState : 0;
        }
        layers_.push_back(s);
    }
    // One int per parameter at the controller's index; 0 means a trigger not set or a bool that is
    // false.
    values_.assign(controller_->parameters.size(), 0);
}

// Resolves every curve path to an object once, so that posing needs no name lookups. The result
// stands until Reset or SetBindingRoot clears the flag, so nodes added or renamed later are not
// picked up before that.
void Animator::Bind()
{
    if (bound_ || !controller_) {
        return;
    }
    bound_ = true;
    SceneObject* root = hasBindingRoot_ ? bindingRoot_.Get() : &Owner();
    // The outer list is sized even when there is no root; the inner lists then stay empty and Pose
    // stops at its size check.
    bindings_.assign(controller_->layers.size(), {});
    if (!root) {
        return;
    }
    for (size_t l = 0; l < controller_->layers.size(); ++l) {
        const auto& layer = controller_->layers[l];
        auto& perState = bindings_[l];
        perState.resize(layer.states.size());
        for (size_t s = 0; s < layer.states.size(); ++s) {
            const auto& clip = layer.states[s].clip;
            if (!clip) {
                continue;
            }
            for (const auto& curve : clip->Curves()) {
                SceneObject* target = curve.path.empty() ? root : root->Find(curve.path);
                if (!target) {
                    Log::Warning("[Animator] Clip " + clip->Name() + " animates a missing node \"" + curve.path + "\"; skipped");
                    continue;
                }
                // The curve pointer stays valid because controller_ shares ownership of the clip.
                // The target may go away on its own, so Pose looks it up again each time.
                perState[s].push_back({ Ref<SceneObject>(target), &curve });
            }
        }
    }
}

// Name and type must both match, so asking for a bool by a trigger's name warns and gives -1.
// Callers must check for -1 before indexing values_.
int Animator::ParameterIndex(std::string_view name, AnimatorController::ParameterType type) const
{
    if (controller_) {
        for (size_t i = 0; i < controller_->parameters.size(); ++i) {
            if (controller_->parameters[i].name == name && controller_->parameters[i].type == type) {
                return static_cast<int>(i);
            }
        }
    }
    Log::Warning("[Animator] Parameter '" + std::string(name) + "' does not exist.");
    return -1;
}

// The trigger stays set until a transition uses it or ResetTrigger clears it; it does not lapse at
// the end of a step. Setting it twice before it is used counts once.
void Animator::SetTrigger(std::string_view name)
{
    if (int i = ParameterIndex(name, AnimatorController::ParameterType::Trigger); i >= 0) {
        values_[static_cast<size_t>(i)] = 1;
    }
}

void Animator::ResetTrigger(std::string_view name)
{
    if (int i = ParameterIndex(name, AnimatorController::ParameterType::Trigger); i >= 0) {
        values_[static_cast<size_t>(i)] = 0;
    }
}

void Animator::SetBool(std::string_view name, bool value)
{
    if (int i = ParameterIndex(name, AnimatorController::ParameterType::Bool); i >= 0) {
        values_[static_cast<size_t>(i)] = value ? 1 : 0;
    }
}

bool Animator::GetBool(std::string_view name) const
{
    int i = ParameterIndex(name, AnimatorController::ParameterType::Bool);
    return i >= 0 && values_[static_cast<size_t>(i)] != 0;
}

int Animator::GetLayerCount() const { return controller_ ? static_cast<int>(controller_->layers.size()) : 0; }

int Animator::GetLayerIndex(std::string_view layerName) const
{
    for (int i = 0; i < GetLayerCount(); ++i) {
        if (controller_->layers[static_cast<size_t>(i)].name == layerName) {
            return i;
        }
    }
    return -1;
}

std::string Animator::GetLayerName(int layer) const
{
    return layer >= 0 && layer < GetLayerCount() ? controller_->layers[static_cast<size_t>(layer)].name : std::string {};
}

// The result is above zero even without a clip or with an empty one, so callers can divide by it;
// such a state counts as one second long. Both indices must be valid.
double Animator::StateLength(int layer, int state) const
{
    const auto& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    const float length = s.clip ? s.clip->Length() : 0.0f;
    return length > 0.0f ? static_cast<double>(length) : 1.0;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const
{
    AnimatorStateInfo info;
    if (layer < 0 || layer >= GetLayerCount() || layers_[static_cast<size_t>(layer)].state < 0) {
        return info;
    }
    const auto& ls = layers_[static_cast<size_t>(layer)];
    const auto& s = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(ls.state)];
    const double length = StateLength(layer, ls.state);
    info.name = s.name;
    info.length = static_cast<float>(length);
    // Not wrapped for loops: 5 s into a 2 s state gives 2.5, meaning two full rounds and a half.
    // The state's speed is reported apart and does not shorten the length.
    info.normalizedTime = static_cast<float>(ls.Seconds() / length);
    info.loop = s.loop;
    info.speed = s.speed;
    return info;
}

bool Animator::HasState(int layer, std::string_view stateName) const
{
    return layer >= 0 && layer < GetLayerCount() && controller_->layers[static_cast<size_t>(layer)].FindState(stateName) >= 0;
}

// A negative layer picks the first layer that has the state. If none has it, the index stays
// negative and the check below rejects it, leaving playback as it was.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime)
{
    if (layer < 0) {
        for (int i = 0; i < GetLayerCount(); ++i) {
            if (HasState(i, stateName)) {
                layer = i;
                break;
            }
        }
    }
    if (!HasState(layer, stateName)) {
        Log::Warning("[Animator] Play: no state " + std::string(stateName) + (layer >= 0 ? " on layer " + std::to_string(layer) : ""));
        return;
    }
    auto& ls = layers_[static_cast<size_t>(layer)];
    ls.state = controller_->layers[static_cast<size_t>(layer)].FindState(stateName);
    // In a 2 s state, 0.5 starts at 1 s. Values outside 0 to 1 are kept as they are, and NaN or
    // infinity starts at 0.
    ls.ticks = static_cast<double>(std::isfinite(normalizedTime) ? normalizedTime : 0.0f) * StateLength(layer, ls.state) * TicksPerSecond;
    // Binding first lets the new pose show at once, even if no step has run yet.
    Bind();
    Pose(layer);
}

// Trigger and bool conditions must both hold, and an empty name sets no condition. A transition
// with neither passes here and is left to the exit time check in Step.
bool Animator::Holds(const AnimatorController::Transition& t) const
{
    const auto value = [&](const std::string& name, AnimatorController::ParameterType type) -> int {
        for (size_t i = 0; i < controller_->parameters.size(); ++i) {
            if (controller_->parameters[i].name == name && controller_->parameters[i].type == type) {
                return values_[i];
            }
        }
        // -1 equals neither 0 nor 1, so even a transition waiting for false stays shut.
        return -1; // a transition on an undeclared parameter never fires
    };
    if (!t.trigger.empty() && value(t.trigger, AnimatorController::ParameterType::Trigger) != 1) {
        return false;
    }
    if (!t.boolName.empty() && value(t.boolName, AnimatorController::ParameterType::Bool) != (t.boolValue ? 1 : 0)) {
        return false;
    }
    return true;
}

void Animator::Step(double deltaTicks)
{
    if (!controller_) {
        return;
    }
    Bind();
    for (size_t l = 0; l < controller_->layers.size(); ++l) {
        const auto& layer = controller_->layers[l];
        auto& ls = layers_[l];
        if (ls.state < 0) {
            continue;
        }
        // 1. Transitions.
        for (const auto& t : layer.transitions) {
            // A transition from any state skips the state already playing; otherwise a bool that
            // stays true would restart it at every step.
            const bool fromHere = t.from == ls.state || (t.from == AnimatorController::AnyState && t.to != ls.state);
            if (!fromHere || !Holds(t)) {
                continue;
            }
            // Exit time counts only for transitions without conditions, and is tested before this
            // step's time is added. With exit time 1 in a 2 s state, 1.9 s gives 0.95 and stays,
            // while 2.1 s gives 1.05 and leaves.
            if (t.trigger.empty() && t.boolName.empty()) {
                const auto nt = static_cast<float>(ls.Seconds() / StateLength(static_cast<int>(l), ls.state));
                if (nt < t.exitTime) {
                    continue;
                }
            }
            if (!t.trigger.empty()) {
                // Taking the transition uses up the trigger, so layers later in this same step
                // already see it cleared.
                for (size_t i = 0; i < controller_->parameters.size(); ++i) {
                    if (controller_->parameters[i].name == t.trigger && controller_->parameters[i].type == AnimatorController::ParameterType::Trigger) {
                        values_[i] = 0;
                    }
                }
            }
            ls.state = t.to;
            // Time past the exit point is dropped, but the new state still gets this step's full
            // delta, at its own speed.
            ls.ticks = 0.0;
            break;
        }
        // 2. Time.
        ls.ticks += deltaTicks * static_cast<double>(layer.states[static_cast<size_t>(ls.state)].speed);
        // 3. Pose.
        Pose(static_cast<int>(l));
    }
}

void Animator::Pose(int layer)
{
    const auto& ls = layers_[static_cast<size_t>(layer)];
    // Covers layers without a state and bindings left empty for want of a root.
    if (ls.state < 0 || static_cast<size_t>(layer) >= bindings_.size() || static_cast<size_t>(ls.state) >= bindings_[static_cast<size_t>(layer)].size()) {
        return;
    }
    const auto& state = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(ls.state)];
    if (!state.clip) {
        return;
    }
    const double length = state.clip->Length();
    double t = ls.Seconds();
    // Only the local time is wrapped; the stored ticks run on. In a 2 s loop, 5 s gives 1 s, and
    // -0.5 s, reached with a negative speed, gives 1.5 s. The length test keeps fmod from dividing
    // by zero.
    if (state.loop && length > 0.0) {
        t = std::fmod(t, length);
        if (t < 0.0) {
            t += length;
        }
    } else if (t > length) {
        t = length;
    }
    for (const auto& b : bindings_[static_cast<size_t>(layer)][static_cast<size_t>(ls.state)]) {
        if (auto* target = b.target.Get()) {
            AnimationClip::Apply(*b.curve, static_cast<float>(t), target->GetTransform());
        }
    }
}

void Animator::Update()
{
    // A speed of 0 stops time, yet transitions are still checked and the pose is still written.
    Step(static_cast<double>(GetWorld().GetTime().DeltaTicks()) * static_cast<double>(speed));
}

void Animator::Register(World& world)
{
    ComponentRegistry::Of(world).Add("Animator", [](SceneObject& object, const ComponentData& fields) -> Component* { return FromData(object, fields); });
}

// The controller is built in full before the object is touched, so a definition over the limits
// returns null and adds no component. Smaller mistakes only skip the entry with a warning.
Animator* Animator::FromData(SceneObject& object, const ComponentData& fields)
{
    auto controller = std::make_shared<AnimatorController>();
    const ModelAsset* model = fields.Model();
    const std::string where = "[Animator] " + object.Name() + ": ";

    auto params = fields.GetArray("parameters");
    if (params.size() > MaxParameters) {
        Log::Error(where + "too many parameters (" + std::to_string(params.size()) + ")");
        return nullptr;
    }
    for (const auto& p : params) {
        const auto name = p.GetString("name");
        const auto type = p.GetString("type");
        if (name.empty() || (type != "trigger" && type != "bool")) {
            Log::Warning(where + "parameter " + p.Dump() + " is not a named trigger or bool; skipped");
            continue;
        }
        controller->AddParameter(name, type == "bool" ? AnimatorController::ParameterType::Bool : AnimatorController::ParameterType::Trigger);
    }

    auto layers = fields.GetArray("layers");
    if (layers.size() > MaxLayers) {
        Log::Error(where + "too many layers (" + std::to_string(layers.size()) + ")");
        return nullptr;
    }
    for (const auto& l : layers) {
        auto& layer = controller->AddLayer(l.GetString("name"));
        auto states = l.GetArray("states");
        auto transitions = l.GetArray("transitions");
        if (states.size() > MaxStates || transitions.size() > MaxTransitions) {
            Log::Error(where + "layer " + layer.name + " is too large");
            return nullptr;
        }
        for (const auto& s : states) {
            const auto name = s.GetString("name");
            // Transitions, the default state and Play all find states by name, so names must be
            // unique within a layer.
            if (name.empty() || layer.FindState(name) >= 0) {
                Log::Warning(where + "layer " + layer.name + ": state " + s.Dump() + " has no name or a repeated one; skipped");
                continue;
            }
            std::shared_ptr<const AnimationClip> clip;
            if (const auto clipName = s.GetString("clip"); !clipName.empty()) {
                // A missing clip keeps the state, so transitions naming it still work; it lasts
                // one second and poses nothing.
                clip = model ? model->FindAnimation(clipName) : nullptr;
                if (!clip) {
                    Log::Warning(where + "state " + name + " names a missing clip " + clipName);
                }
            }
            const int index = layer.AddState(name, std::move(clip), s.GetBool("loop"));
            const float stateSpeed = s.GetFloat("speed", 1.0f);
            // A NaN or infinite speed would spoil the tick count at the first step.
            layer.states[static_cast<size_t>(index)].speed = std::isfinite(stateSpeed) ? stateSpeed : 1.0f;
        }
        if (const auto def = l.GetString("defaultState"); !def.empty()) {
            layer.defaultState = layer.FindState(def);
            if (layer.defaultState < 0) {
                Log::Warning(where + "layer " + layer.name + ": default state " + def + " is missing; the first state is used");
                layer.defaultState = 0;
            }
        }
        for (const auto& t : transitions) {
            const auto from = t.GetString("from", "Any");
            const auto to = t.GetString("to");
            // States must all be added by now, since names are resolved here. On failure the loop
            // has to move on, as back() below would not be this transition.
            if (!layer.AddBoolTransition(from, to, t.GetString("bool"), t.GetBool("boolValue", true), t.GetString("trigger"))) {
                Log::Warning(where + "layer " + layer.name + ": transition " + t.Dump() + " names a missing state; skipped");
                continue;
            }
            const float exitTime = t.GetFloat("exitTime", 1.0f);
            layer.transitions.back().exitTime = std::isfinite(exitTime) ? exitTime : 1.0f;
        }
    }

    auto& animator = object.AddComponent<Animator>();
    animator.SetController(std::move(controller));
    // Without a root in the data, curve paths are resolved from the owner. Binding itself waits
    // for the first step or Play.
    if (fields.Root()) {
        animator.SetBindingRoot(fields.Root());
    }
    return &animator;
}

}
