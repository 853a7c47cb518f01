#pragma once

#include "engine/core/Clock.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Prefs.h"
#include "engine/core/Ref.h"
#include "engine/core/Resources.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"
#include "engine/core/ServiceRegistry.h"
#include "engine/core/Time.h"

#include <any>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace engine {

class Component;
class SceneObject;

// Named delayed calls of every component of a world.
class Invoker {
public:
    explicit Invoker(World& world)
        : world_(world)
    {
    }
    void Add(Component* owner, const std::string& name, float delay, float rate, bool repeat, std::function<void()> call);
    void Cancel(const Component* owner, const std::string* name);
    bool Has(const Component* owner, const std::string* name) const;
    void RunDue();

private:
    struct Entry {
        Component* owner;
        std::string name;
        int64_t due;
        int64_t rate;
        bool repeat;
        uint64_t frameIssued;
        std::function<void()> call;
        bool dead { false };
    };
    World& world_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

// All engine state of one running showroom: scenes, time, input, prefs, the
// log, the main-thread queue, routines, delayed calls, singleton instances
// and platform services. The only process-wide static is the pointer to the
// current world, so a test can run two worlds (a tablet and a headset) and
// step them in turn.
//
// Which world is current: the world whose code runs. Each of these makes its
// world current for its duration and then restores the one before:
// - a frame of the world (Runtime::Step), with all it calls;
// - a routine's resumption (a routine belongs to its owner's world, whoever
//   started or woke it);
// - an event listener's call (a listener belongs to the world that added it,
//   or to its owner's world when tied to an object);
// - every entry from outside a frame that acts on one world: UiQuery's taps
//   and reads, the TestDriver's steps, component registrations, bundle loads
//   asked through a world.
// Outside all of these, the current world is the last one made current with
// MakeCurrent (a test's or the player's choice). Delayed calls run within
// their world's frame.
class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World* Current();
    void MakeCurrent();
    // Makes a world current for a scope and restores the previous one.
    class Scope {
    public:
        explicit Scope(World& w)
            : previous_(Current())
        {
            w.MakeCurrent();
        }
        ~Scope() { SetCurrent(previous_); }

    private:
        World* previous_;
    };

    // Services of the core.
    Time& GetTime() { return time_; }
    Log& GetLog() { return log_; }
    Prefs& GetPrefs() { return prefs_; }
    Clock& GetClock() { return clock_; }
    Input& GetInput() { return input_; }
    MainThreadQueue& Queue() { return queue_; }
    SceneManager& Scenes() { return *scenes_; }
    RoutineScheduler& Routines() { return *routines_; }
    Invoker& Invokes() { return *invoker_; }
    Resources& GetResources() { return resources_; }

    // The data folder holds the prefs file, the log file and downloaded content.
    void SetDataFolder(const std::filesystem::path& folder);
    const std::filesystem::path& DataFolder() const { return dataFolder_; }

    // Objects.
    SceneObject& CreateObject(std::string name);
    // While a batch lives, objects and components made or activated stay
    // unawoken; when the outermost batch ends, everything it held is
    // activated at once, in the order Component.h gives. Scene builders and
    // model instantiation run inside one, so they can wire objects freely.
    class ActivationBatch {
    public:
        explicit ActivationBatch(World& w);
        ~ActivationBatch();
        ActivationBatch(const ActivationBatch&) = delete;
        ActivationBatch& operator=(const ActivationBatch&) = delete;

    private:
        World& world_;
    };
    bool IsActivationDeferred() const { return activationDepth_ > 0; }
    // Destruction takes effect at the end of the frame; until then the object still counts.
    void Destroy(SceneObject& object);
    void Destroy(Component& component);
    // Runs pending destructions now (the frame loop's last phase).
    void ProcessDestroyQueue();
    // First object with that name in the loaded scenes (inactive ones included when asked).
    SceneObject* FindObject(std::string_view name, bool includeInactive = false) const;
    template<typename T>
    T* FindObjectOfType(bool includeInactive = false) const;

    // Singleton instances, one slot per manager class. These are no
    // services: a slot is a weak handle to a component that its scene owns,
    // so nothing starts or shuts down through it and the slots' order does
    // not matter. They stay a per-type map because the Singleton base reads
    // and writes its own slot, empty until an instance claims it.
    template<typename T>
    Ref<Component>& SingletonSlot() { return singletons_[std::type_index(typeid(T))]; }

    // Services: every engine and platform service of the world (renderer,
    // audio, HTTP client, registries, permissions...), one per type, in one
    // registry. A service starts when it is registered, so services start
    // in registration order; when the world goes, after its scenes unload,
    // they shut down in the reverse order, newest first, so each may still
    // use the ones registered before it. Services with PollInput(),
    // PhysicsStep(float) or RenderFrame() run in those frame-loop phases.
    // See ServiceRegistry.h.
    template<typename T>
    T* GetService() const { return services_.Get<T>(); }
    // Registers `service`; one of the same type already there shuts down first.
    template<typename T>
    T& SetService(std::shared_ptr<T> service) { return services_.Add(std::move(service)); }
    // The registered T, made from `args` and registered on first use.
    template<typename T, typename... Args>
    T& Service(Args&&... args) { return services_.GetOrAdd<T>(std::forward<Args>(args)...); }

    bool IsInFrame() const { return inFrame_; }
    // Set by code that wants the player to end (quit, a failed script).
    bool quitRequested { false };
    int exitCode { 0 };

private:
    friend class Component;
    friend class SceneObject;
    friend class Transform;
    friend class Runtime;
    friend class SceneManager;

    static void SetCurrent(World* w);

    // Per-step lists of enabled components that have that step. Removal
    // leaves a hole that the walk's end compacts, and what registers during
    // a walk waits in `added` until then, so steps may enable and disable
    // components freely while the walk keeps the list's start and length.
    // A component's slot counts on from `items` into `added`.
    struct StepList {
        std::vector<Component*> items;
        std::vector<Component*> added;
        int walkDepth { 0 };
        bool holes { false };
    };
    void Register(Component& c);
    void Unregister(Component& c);
    void RunStep(int list);
    template<void (Component::*Step)()>
    void WalkStep(int list);
    void RunPendingStarts();
    void QueueStart(Component& c);
    void DestroyNow(SceneObject& object);
    void DeferActivation(SceneObject& object);
    void DestroyComponentNow(Component& c);

    Time time_;
    Log log_;
    Prefs prefs_;
    Clock clock_;
    Input input_;
    MainThreadQueue queue_;
    Resources resources_;
    std::filesystem::path dataFolder_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<Invoker> invoker_;
    std::unique_ptr<SceneManager> scenes_;
    StepList lists_[3];
    std::vector<Ref<Component>> pendingStarts_;
    std::vector<Ref<SceneObject>> destroyObjects_;
    std::vector<Ref<Component>> destroyComponents_;
    std::unordered_map<std::type_index, Ref<Component>> singletons_;
    ServiceRegistry services_;
    bool inFrame_ { false };
    int activationDepth_ { 0 };
    std::vector<Ref<SceneObject>> deferredActivation_;
    // Bumped whenever an active flag or a parent changes; kept answers of
    // SceneObject::ActiveInHierarchy hold while it stays.
    uint64_t hierarchyVersion_ { 1 };
    // The stamp of the latest transform change: each change takes the next one.
    uint64_t transformClock_ { 1 };
};

}

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"

namespace engine {

template<typename T>
T* World::FindObjectOfType(bool includeInactive) const
{
    for (auto* scene : scenes_->LoadedScenes()) {
        for (auto* root : scene->RootsSnapshot()) {
            if (auto* t = root->template GetComponentInChildren<T>(includeInactive)) {
                return t;
            }
        }
    }
    return nullptr;
}

}
