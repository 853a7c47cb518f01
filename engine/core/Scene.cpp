/*
 * Keeps each scene's root objects in an owning list and swaps the active scene for another by
 * running a registered builder function. Load calls look up a registry entry and pass it to
 * Request, which either loads on the spot or stores a single pending load. The frame loop later
 * hands that to DoLoad through ProcessPendingLoad. A second, persistent scene exists from
 * construction and is left alone by loads.
 */
#include "engine/core/Scene.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

Scene::Scene(World& world, std::string name, int buildIndex)
    : world_(world)
    , name_(std::move(name))
    , buildIndex_(buildIndex)
{
}

// Defined here because the header only forward-declares SceneObject, and destroying the owned
// roots needs the full type.
Scene::~Scene() = default;

SceneObject& Scene::Create(std::string name)
{
    // Each root has its own heap allocation, so the returned reference stays valid when the list
    // grows.
    roots_.push_back(std::make_unique<SceneObject>(world_, *this, std::move(name)));
    return *roots_.back();
}

std::vector<SceneObject*> Scene::RootsSnapshot() const
{
    std::vector<SceneObject*> out;
    out.reserve(roots_.size());
    for (auto& r : roots_) {
        out.push_back(r.get());
    }
    return out;
}

// Root names may repeat: when the rest of the path is missing under one match, the next root of
// that name is tried. "Arena/Gate" splits at 5 into "Arena" and "Gate"; "Arena/" finds nothing, as
// the empty remainder matches no child.
SceneObject* Scene::Find(std::string_view path) const
{
    size_t slash = path.find('/');
    auto rootName = path.substr(0, slash);
    for (auto& r : roots_) {
        if (r->Name() == rootName) {
            if (slash == std::string_view::npos) {
                return r.get();
            }
            if (auto* found = r->Find(path.substr(slash + 1))) {
                return found;
            }
        }
    }
    return nullptr;
}

// Leaves the object's scene pointer alone, so a caller moving it between scenes must update that
// itself. A negative index, or one at or past the end, appends.
void Scene::AdoptRoot(std::unique_ptr<SceneObject> object, int index)
{
    object->parent_ = nullptr;
    if (index < 0 || index >= static_cast<int>(roots_.size())) {
        roots_.push_back(std::move(object));
    } else {
        roots_.insert(roots_.begin() + index, std::move(object));
    }
}

// Ownership passes to the caller, and dropping the result destroys the whole subtree. Gives null
// for an object that is not a root here.
std::unique_ptr<SceneObject> Scene::ReleaseRoot(SceneObject& object)
{
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == &object; });
    if (it == roots_.end()) {
        return nullptr;
    }
    auto self = std::move(*it);
    roots_.erase(it);
    return self;
}

SceneManager::SceneManager(World& world)
    : world_(world)
    , persistent_(std::make_unique<Scene>(world, "Persistent", -1))
{
}

SceneManager::~SceneManager() = default;

void SceneManager::Register(int buildIndex, std::string name, Builder builder)
{
    registry_.push_back({ buildIndex, std::move(name), std::move(builder) });
}

bool SceneManager::Has(std::string_view name) const { return Lookup(name) != nullptr; }

const SceneManager::Entry* SceneManager::Lookup(int buildIndex) const
{
    for (auto& e : registry_) {
        if (e.buildIndex == buildIndex) {
            return &e;
        }
    }
    return nullptr;
}

// With duplicate names the entry registered first wins.
const SceneManager::Entry* SceneManager::Lookup(std::string_view name) const
{
    for (auto& e : registry_) {
        if (e.name == name) {
            return &e;
        }
    }
    return nullptr;
}

bool SceneManager::LoadScene(int buildIndex) { return Request(Lookup(buildIndex), nullptr, false); }
bool SceneManager::LoadScene(std::string_view name) { return Request(Lookup(name), nullptr, false); }

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex)
{
    auto op = std::make_shared<AsyncOperation>();
    return Request(Lookup(buildIndex), op, true) ? op : nullptr;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name)
{
    auto op = std::make_shared<AsyncOperation>();
    return Request(Lookup(name), op, true) ? op : nullptr;
}

bool SceneManager::Request(const Entry* entry, std::shared_ptr<AsyncOperation> op, bool async)
{
    if (!entry) {
        Log::Error("[SceneManager] No scene of that name or index in the build");
        return false;
    }
    // With the counter at 10, an async request stores 11, so the check at the end of frame 10
    // skips it and the one at the end of frame 11 runs it.
    auto frame = world_.GetTime().frameCount();
    if (!async && !world_.IsInFrame()) {
        pending_.reset();
        DoLoad(*entry);
        return true;
    }
    // A later request replaces an earlier one that has not run yet.
    pending_ = Pending { entry, std::move(op), async ? frame + 1 : frame };
    return true;
}

void SceneManager::ProcessPendingLoad()
{
    if (!pending_ || world_.GetTime().frameCount() < pending_->notBeforeFrame) {
        return;
    }
    // Emptied before loading, so a request queued while DoLoad runs is not wiped afterwards.
    auto p = std::move(*pending_);
    pending_.reset();
    DoLoad(*p.entry);
    if (p.operation) {
        p.operation->progress = 1.0f;
        p.operation->Complete();
    }
}

void SceneManager::DoLoad(const Entry& entry)
{
    if (active_) {
        // Iterates over a copy because destruction may change the root list.
        for (auto* root : active_->RootsSnapshot()) {
            world_.DestroyNow(*root);
        }
        // Destruction steps may have queued more.
        world_.ProcessDestroyQueue();
    }
    active_ = std::make_unique<Scene>(world_, entry.name, entry.buildIndex);
    Log::Info("[SceneManager] Load scene " + entry.name);
    {
        // Built whole, then activated: the builder wires objects before any of them wakes.
        World::ActivationBatch batch(world_);
        // The new scene is already the active one while its builder runs.
        entry.builder(*active_);
    }
    sceneLoaded.Invoke(*active_);
}

void SceneManager::UnloadAll()
{
    for (Scene* scene : { active_.get(), persistent_.get() }) {
        if (!scene) {
            continue;
        }
        for (auto* root : scene->RootsSnapshot()) {
            world_.DestroyNow(*root);
        }
    }
    world_.ProcessDestroyQueue();
    // Only the active scene object goes; the persistent one stays, emptied, because
    // PersistentScene dereferences it unconditionally.
    active_.reset();
}

std::vector<Scene*> SceneManager::LoadedScenes() const
{
    std::vector<Scene*> out;
    if (active_) {
        out.push_back(active_.get());
    }
    out.push_back(persistent_.get());
    return out;
}

}
