/*
 * Carries the lifetime of a world's objects and components: activation held back in batches,
 * starts queued and run deepest first, step lists walked for the per-frame calls, and destruction
 * asked for first and done later by ProcessDestroyQueue. Steps run in the middle of this work and
 * may create, destroy or cancel things. So queues are moved out before they are walked, queued
 * entries are handles that are looked up again before use, and a step list is not resized while it
 * is being walked. Invoker keeps delayed calls on the world's scaled clock and guards its walk
 * with a snapshot and dead marks.
 */
#include "engine/core/World.h"

#include <algorithm>
#include <utility>

namespace engine {

namespace {
World* g_current = nullptr;

// A component whose destruction is asked for never starts: it is gone at
// the end of the frame (a singleton's second copy, for instance).
bool DestroyPending(const Component& c)
{
    if (c.IsDestroyRequested()) {
        return true;
    }
    // A request on any ancestor counts too, since destroying an object takes its whole subtree
    // along.
    for (const SceneObject* o = &c.Owner(); o; o = o->Parent()) {
        if (o->IsDestroyRequested()) {
            return true;
        }
    }
    return false;
}

int Depth(const SceneObject& o)
{
    int d = 0;
    for (auto* p = o.Parent(); p; p = p->Parent()) {
        ++d;
    }
    return d;
}
}

World::World()
    : routines_(std::make_unique<RoutineScheduler>(*this))
    , invoker_(std::make_unique<Invoker>(*this))
{
    World* previous = g_current;
    // The scene manager is built with this world current. Afterwards the earlier world is put
    // back; only when there was none does this one stay current.
    g_current = this;
    scenes_ = std::make_unique<SceneManager>(*this);
    g_current = previous ? previous : this;
}

World::~World()
{
    {
        Scope scope(*this);
        // Objects go first, while services, routines and the invoker still exist: destroying a
        // component uses the last two. Saving the preferences afterwards keeps what was written
        // during the unload.
        scenes_->UnloadAll();
        prefs_.Save();
        // Services go before the core they may call into on shutdown, newest first.
        services_.ShutdownAll();
        singletons_.clear();
        scenes_.reset();
        invoker_.reset();
        routines_.reset();
    }
    // The scope restored whatever was current before; never leave this world current.
    if (g_current == this) {
        g_current = nullptr;
    }
}

namespace detail {
World* ExchangeCurrentWorld(World* w) { return std::exchange(g_current, w); }
World* CurrentWorld() { return g_current; }
// Null, or an object that is neither a component nor a scene object, gives nullptr.
World* WorldOf(const Object* object)
{
    if (auto* c = dynamic_cast<const Component*>(object)) {
        return &c->GetWorld();
    }
    if (auto* o = dynamic_cast<const SceneObject*>(object)) {
        return &o->GetWorld();
    }
    return nullptr;
}
}

World* World::Current() { return g_current; }
void World::SetCurrent(World* w) { g_current = w; }
void World::MakeCurrent() { g_current = this; }

void World::SetDataFolder(const std::filesystem::path& folder)
{
    dataFolder_ = folder;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    log_.SetFile(folder / "showroom.log");
    prefs_.Open(folder / "prefs.json");
}

SceneObject& World::CreateObject(std::string name)
{
    Scene* scene = scenes_->ActiveScene();
    // With no active scene the object becomes part of the persistent scene.
    return scene ? scene->Create(std::move(name)) : scenes_->PersistentScene().Create(std::move(name));
}

World::ActivationBatch::ActivationBatch(World& w)
    : world_(w)
{
    ++world_.activationDepth_;
}

World::ActivationBatch::~ActivationBatch()
{
    // Batches nest; only the end of the outermost one activates what was held.
    if (--world_.activationDepth_ > 0) {
        return;
    }
    // Activation steps may make more objects; those activate at once.
    auto held = std::move(world_.deferredActivation_);
    world_.deferredActivation_.clear();
    for (auto& ref : held) {
        // The object may have been destroyed or switched off since it was held, so both are
        // checked now.
        if (SceneObject* o = ref.Get(); o && o->ActiveInHierarchy()) {
            o->PropagateActivation(true);
        }
    }
}

void World::DeferActivation(SceneObject& object)
{
    deferredActivation_.emplace_back(&object);
}

// Only marks and queues: the object stays in place until ProcessDestroyQueue runs. The mark keeps
// a second request from queuing it twice.
void World::Destroy(SceneObject& object)
{
    if (object.IsDestroyRequested()) {
        return;
    }
    object.MarkDestroyRequested();
    destroyObjects_.emplace_back(&object);
}

void World::Destroy(Component& component)
{
    if (component.IsDestroyRequested()) {
        return;
    }
    component.MarkDestroyRequested();
    destroyComponents_.emplace_back(&component);
}

void World::ProcessDestroyQueue()
{
    // Destruction steps may ask for more; bounded so a component that
    // recreates and destroys itself in OnDestroy cannot hang the frame.
    for (int round = 0; round < 64 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++round) {
        auto components = std::move(destroyComponents_);
        destroyComponents_.clear();
        for (auto& c : components) {
            // A component that has already gone, for instance with its object in an earlier round,
            // is skipped here.
            if (auto* comp = c.Get()) {
                DestroyComponentNow(*comp);
            }
        }
        auto objects = std::move(destroyObjects_);
        destroyObjects_.clear();
        for (auto& o : objects) {
            if (auto* obj = o.Get()) {
                DestroyNow(*obj);
            }
        }
    }
}

namespace {

// Visits `from`'s subtree children before parents, each object's children
// as they are when the walk reaches it; its own stack, since a model's node
// chain can be far deeper than the thread's. Handles, because a visit runs
// steps that may change the hierarchy.
template<typename Visit>
void WalkUp(SceneObject& from, Visit&& visit)
{
    // One object on the way down, with its children as they were on arrival and the index of the
    // next to visit. For A with children B and C, and D under B, the visits run D, B, C, A.
    struct Level {
        Ref<SceneObject> object;
        std::vector<SceneObject*> children;
        size_t next { 0 };
    };
    std::vector<Level> stack;
    stack.push_back({ Ref<SceneObject>(&from), from.ChildrenSnapshot() });
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next < level.children.size()) {
            Ref<SceneObject> child(level.children[level.next++]);
            if (SceneObject* c = child.Get()) {
                stack.push_back({ std::move(child), c->ChildrenSnapshot() });
            }
            // The push may have moved the stack's storage, so `level` must not be used after it;
            // the loop fetches the top again.
            continue;
        }
        Ref<SceneObject> done = std::move(level.object);
        stack.pop_back();
        if (SceneObject* o = done.Get()) {
            visit(*o);
        }
    }
}

}

// Works in stages over the whole subtree: deactivate, run OnDestroy, stop routines and delayed
// calls, then release. Nothing is freed by this method before the last stage, so an OnDestroy can
// still reach its parents.
void World::DestroyNow(SceneObject& object)
{
    Ref<SceneObject> keep(&object);
    if (object.ActiveInHierarchy()) {
        object.PropagateActivation(false);
    }
    // Deactivation steps may have destroyed the object themselves.
    if (!keep) {
        return;
    }
    // OnDestroy, children first.
    WalkUp(object, [&](SceneObject& o) {
        std::vector<Component*> comps;
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            comps.push_back(o.ComponentAt(i));
        }
        for (auto* c : comps) {
            if (c->destroyed_) {
                continue;
            }
            // Set before OnDestroy runs, so a nested destruction finds this component already
            // dealt with and doesn't run the step twice.
            c->destroyed_ = true;
            Unregister(*c);
            // A component that never awoke gets no OnDestroy.
            if (c->awoken_) {
                c->OnDestroy();
            }
        }
    });
    // A second walk, after the OnDestroy steps, so that it also stops routines and delayed calls
    // which those steps started.
    WalkUp(object, [](SceneObject& o) {
        for (size_t i = 0; i < o.ComponentCount(); ++i) {
            auto* c = o.ComponentAt(i);
            c->GetWorld().Routines().StopAll(c);
            c->CancelInvoke();
        }
    });
    if (keep) {
        // Takes over ownership from the parent or scene; letting go of it frees the object with
        // its children and components.
        auto self = object.DetachFromParent();
        self.reset();
    }
}

void World::DestroyComponentNow(Component& c)
{
    if (c.destroyed_) {
        return;
    }
    c.Disable();
    c.destroyed_ = true;
    Unregister(c);
    if (c.awoken_) {
        c.OnDestroy();
    }
    routines_->StopAll(&c);
    // A null name cancels all of the component's calls.
    invoker_->Cancel(&c, nullptr);
    auto& list = c.owner_->components_;
    // Looked up only now, since the steps above may have changed the list. Erasing frees the
    // component, so `c` must not be touched afterwards.
    auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
    if (it != list.end()) {
        list.erase(it);
    }
}

SceneObject* World::FindObject(std::string_view name, bool includeInactive) const
{
    SceneObject* found = nullptr;
    for (auto* scene : scenes_->LoadedScenes()) {
        for (auto* root : scene->RootsSnapshot()) {
            // WalkDown tests only children for activity, so the root is tested here.
            if (includeInactive || root->ActiveSelf()) {
                SceneObject::WalkDown(*root, includeInactive, [&](SceneObject& o) {
                    found = o.Name() == name ? &o : nullptr;
                    return found != nullptr;
                });
            }
            if (found) {
                return found;
            }
        }
    }
    return nullptr;
}

void World::Register(Component& c)
{
    for (int k = 0; k < 3; ++k) {
        // List 0 is FixedUpdate, 1 Update and 2 LateUpdate. A set bit in `unusedSteps_` means the
        // component lacks that step; a slot of 0 or more means it is already listed, so
        // registering twice adds nothing.
        if ((c.unusedSteps_ & (1 << k)) || c.listSlot_[k] >= 0) {
            continue;
        }
        // `added` is empty outside a walk.
        auto& list = lists_[k];
        // Slots count on from `items` into `added`: with 5 items and 2 added, the next gets slot
        // 7, which is added[2].
        c.listSlot_[k] = static_cast<int32_t>(list.items.size() + list.added.size());
        (list.walkDepth > 0 ? list.added : list.items).push_back(&c);
    }
}

void World::Unregister(Component& c)
{
    for (int k = 0; k < 3; ++k) {
        const int32_t slot = c.listSlot_[k];
        if (slot < 0) {
            continue;
        }
        auto& list = lists_[k];
        const auto at = static_cast<size_t>(slot);
        if (at < list.items.size()) {
            // Leaves a hole instead of erasing, so that a running walk and the other components'
            // slots stay valid. The end of a later walk closes it.
            list.items[at] = nullptr;
        } else {
            list.added[at - list.items.size()] = nullptr;
        }
        list.holes = true;
        c.listSlot_[k] = -1;
    }
}

void World::RunStep(int k)
{
    switch (k) {
    case 0:
        WalkStep<&Component::FixedUpdate>(0);
        break;
    case 1:
        WalkStep<&Component::Update>(1);
        break;
    default:
        WalkStep<&Component::LateUpdate>(2);
        break;
    }
}

template<void (Component::*Step)()>
void World::WalkStep(int k)
{
    auto& list = lists_[k];
    const uint8_t bit = static_cast<uint8_t>(1 << k);
    // Nothing moves `items` until the walk ends, so its start and length
    // stay in registers across the steps instead of being read again after
    // each call.
    ++list.walkDepth;
    Component** items = list.items.data();
    // A component registered during the walk lands in `added` and takes its first step in the next
    // walk.
    const size_t n = list.items.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = items[i];
        if (!c) {
            continue;
        }
        (c->*Step)();
        // The base step ran: the component has no such step.
        if ((c->unusedSteps_ & bit) && items[i] == c) [[unlikely]] {
            items[i] = nullptr;
            list.holes = true;
            c->listSlot_[k] = -1;
        }
    }
    // A nested walk leaves the tidying to the outermost one, which still holds a pointer into
    // `items`.
    if (--list.walkDepth > 0 || (!list.holes && list.added.empty())) {
        return;
    }
    list.items.insert(list.items.end(), list.added.begin(), list.added.end());
    size_t out = 0;
    // Closes the holes in place and keeps the order: items A, hole, C with D added become A, C, D
    // in slots 0, 1, 2. `out` never passes the entry being read, so nothing unread is overwritten.
    for (Component* c : list.items) {
        if (c) {
            c->listSlot_[k] = static_cast<int32_t>(out);
            list.items[out++] = c;
        }
    }
    list.items.resize(out);
    list.added.clear();
    list.holes = false;
}

void World::QueueStart(Component& c)
{
    if (!c.started_) {
        pendingStarts_.emplace_back(&c);
    }
}

void World::RunPendingStarts()
{
    // A Start may queue further components; they run in the next round, and after 64 rounds the
    // rest wait for the next call.
    for (int round = 0; round < 64 && !pendingStarts_.empty(); ++round) {
        auto batch = std::move(pendingStarts_);
        pendingStarts_.clear();
        std::vector<std::pair<int, Component*>> order;
        for (auto& r : batch) {
            if (auto* c = r.Get(); c && !c->started_) {
                order.emplace_back(Depth(c->Owner()), c);
            }
        }
        // Children start before their parents.
        std::stable_sort(order.begin(), order.end(), [](auto& a, auto& b) { return a.first > b.first; });
        // Back to handles, because one Start may destroy a component that comes later in the
        // order.
        std::vector<Ref<Component>> refs;
        for (auto& [d, c] : order) {
            refs.emplace_back(c);
        }
        for (auto& r : refs) {
            auto* c = r.Get();
            // A component that is inactive or disabled now drops out of the queue and needs
            // another QueueStart to start. One queued twice fails the `started_` test the second
            // time.
            if (c && !c->started_ && c->IsActiveAndEnabled() && !DestroyPending(*c)) {
                c->started_ = true;
                c->Start();
            }
        }
    }
}

void Invoker::Add(Component* owner, const std::string& name, float delay, float rate, bool repeat, std::function<void()> call)
{
    auto& time = world_.GetTime();
    auto e = std::make_shared<Entry>();
    e->owner = owner;
    e->name = name;
    // A negative delay counts as 0. At tick 2,000,000 a delay of 0.5 s is due at 2,500,000; these
    // are scaled ticks, so the wait stands still while the time scale is 0.
    e->due = time.Ticks() + Time::ToTicks(std::max(0.0f, delay));
    e->rate = Time::ToTicks(std::max(0.0f, rate));
    e->repeat = repeat;
    // RunDue passes over calls issued in the current frame, so even a delay of 0 waits for a later
    // one.
    e->frameIssued = time.frameCount();
    e->call = std::move(call);
    entries_.push_back(std::move(e));
}

void Invoker::Cancel(const Component* owner, const std::string* name)
{
    for (auto& e : entries_) {
        if (e->owner == owner && (!name || e->name == *name)) {
            // Marked as well as removed: a running RunDue may still hold this entry in its
            // snapshot and goes by the mark.
            e->dead = true;
        }
    }
    std::erase_if(entries_, [](auto& e) { return e->dead; });
}

bool Invoker::Has(const Component* owner, const std::string* name) const
{
    for (auto& e : entries_) {
        // During its own call a one-shot is still in the list but already dead, so it doesn't
        // count as pending.
        if (!e->dead && e->owner == owner && (!name || e->name == *name)) {
            return true;
        }
    }
    return false;
}

void Invoker::RunDue()
{
    if (entries_.empty()) {
        return;
    }
    auto& time = world_.GetTime();
    // Calls may add or cancel entries, which changes `entries_`. The copy shares the entries
    // themselves, so a cancel is seen at once.
    auto snapshot = entries_;
    for (auto& e : snapshot) {
        if (e->dead || e->frameIssued >= time.frameCount() || time.Ticks() < e->due) {
            continue;
        }
        if (e->repeat) {
            e->due += e->rate;
            // Missed repeats are dropped, not caught up. With rate 20,000, due 100,000 and the
            // clock at 150,000, the next due time would be 120,000, already past, so it becomes
            // 170,000.
            if (e->due <= time.Ticks()) {
                e->due = time.Ticks() + e->rate;
            }
        } else {
            // Dead before the call runs, so a nested RunDue cannot run it again.
            e->dead = true;
        }
        auto call = e->call; // the call may cancel itself
        call();
    }
    std::erase_if(entries_, [](auto& e) { return e->dead; });
}

}
