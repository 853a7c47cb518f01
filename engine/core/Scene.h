#pragma once

#include "engine/core/AsyncRequest.h"

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class SceneObject;
class World;

// One loaded scene: it owns its root objects.
class Scene {
public:
    Scene(World& world, std::string name, int buildIndex);
    ~Scene();

    const std::string& Name() const { return name_; }
    int BuildIndex() const { return buildIndex_; }
    World& GetWorld() const { return world_; }

    SceneObject& Create(std::string name);
    size_t RootCount() const { return roots_.size(); }
    std::vector<SceneObject*> RootsSnapshot() const;
    // A root or descendant by "/"-separated path of names, starting at a root's name.
    SceneObject* Find(std::string_view path) const;

private:
    friend class SceneObject;
    friend class World;
    friend class SceneManager;

    void AdoptRoot(std::unique_ptr<SceneObject> object, int index = -1);
    std::unique_ptr<SceneObject> ReleaseRoot(SceneObject& object);

    World& world_;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

// Progress of an asynchronous scene load.
struct AsyncOperation : AsyncRequest {
    float progress { 0.0f };
};

// The scenes a build knows, by name and by build index, and the loading of
// one of them in place of the current one. A scene is made by a builder
// function that creates its objects and sets their tunables.
class SceneManager {
public:
    using Builder = std::function<void(Scene&)>;

    explicit SceneManager(World& world);
    ~SceneManager();

    void Register(int buildIndex, std::string name, Builder builder);
    bool Has(std::string_view name) const;
    int SceneCountInBuild() const { return static_cast<int>(registry_.size()); }

    // Loads in place of the current scene. Asked during a frame, it takes
    // effect at that frame's end; outside a frame, at once.
    bool LoadScene(int buildIndex);
    bool LoadScene(std::string_view name);
    // Takes effect at the end of the next frame; the operation then reads done.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

    Scene* ActiveScene() const { return active_.get(); }
    // Where persistent objects live; never unloaded.
    Scene& PersistentScene() { return *persistent_; }
    bool IsLoadPending() const { return pending_.has_value(); }

    // Raised after a scene's builder ran.
    Event<Scene&> sceneLoaded;

    // Called by the frame loop at the end of each frame.
    void ProcessPendingLoad();
    void UnloadAll();
    // Every scene a search should walk: the active one, then the persistent one.
    std::vector<Scene*> LoadedScenes() const;

private:
    struct Entry {
        int buildIndex;
        std::string name;
        Builder builder;
    };
    struct Pending {
        const Entry* entry;
        std::shared_ptr<AsyncOperation> operation;
        uint64_t notBeforeFrame;
    };
    const Entry* Lookup(int buildIndex) const;
    const Entry* Lookup(std::string_view name) const;
    bool Request(const Entry* entry, std::shared_ptr<AsyncOperation> op, bool async);
    void DoLoad(const Entry& entry);

    World& world_;
    std::vector<Entry> registry_;
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::optional<Pending> pending_;
};

}
