#pragma once

#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Component;
class Scene;
class World;

// A node of the scene graph: name, active flag, layer, tag, transform,
// children and components. Roots are owned by their scene, children by their
// parent, components by their object; everyone else holds a Ref.
class SceneObject : public Object {
public:
    SceneObject(World& world, Scene& scene, std::string name);
    ~SceneObject() override;

    // Identity.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    World& GetWorld() const { return *world_; }
    Scene& GetScene() const { return *scene_; }
    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }

    // Activation.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const;
    void SetActive(bool active);

    // Hierarchy. A walk over children should take ChildrenSnapshot(), since
    // steps may add or remove children mid-walk.
    SceneObject* Parent() const { return parent_; }
    SceneObject& Root();
    size_t ChildCount() const { return children_.size(); }
    SceneObject* Child(size_t index) const { return index < children_.size() ? children_[index].get() : nullptr; }
    std::vector<SceneObject*> ChildrenSnapshot() const;
    SceneObject& CreateChild(std::string name);
    // nullptr makes it a root of its scene.
    void SetParent(SceneObject* parent, bool worldPositionStays = true);
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    bool IsChildOf(const SceneObject& ancestor) const;
    // Finds a descendant by a "/"-separated path of names ("Body/Door_FL"); inactive ones included.
    SceneObject* Find(std::string_view path) const;
    // The path of names from the root to this object, "/"-separated.
    std::string Path() const;

    // Survives scene loads (applies to the object's root).
    void MarkPersistent();
    bool IsPersistent() const;

    // Components.
    template<typename T, typename... Args>
    T& AddComponent(Args&&... args)
    {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    template<typename T>
    T* GetComponent() const
    {
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && IsLive(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template<typename T>
    std::vector<T*> GetComponents() const
    {
        std::vector<T*> out;
        for (auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get()); t && IsLive(c.get())) {
                out.push_back(t);
            }
        }
        return out;
    }
    // Depth first, this object first.
    template<typename T>
    T* GetComponentInChildren(bool includeInactive = false) const
    {
        T* found = nullptr;
        if (includeInactive || ActiveInHierarchy()) {
            WalkDown(*this, includeInactive, [&](const SceneObject& o) { return (found = o.GetComponent<T>()) != nullptr; });
        }
        return found;
    }
    template<typename T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const
    {
        std::vector<T*> out;
        if (includeInactive || ActiveInHierarchy()) {
            WalkDown(*this, includeInactive, [&](const SceneObject& o) {
                for (auto* t : o.GetComponents<T>()) {
                    out.push_back(t);
                }
                return false;
            });
        }
        return out;
    }
    template<typename T>
    T* GetComponentInParent() const
    {
        for (auto* o = this; o; o = o->parent_) {
            if (auto* t = o->GetComponent<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(size_t i) const { return i < components_.size() ? components_[i].get() : nullptr; }

private:
    friend class Scene;
    friend class World;
    friend class Component;

    // Visits `from`, then its descendants depth first in pre-order,
    // leaving out inactive children and their subtrees unless
    // `includeInactive`, until `visit` returns true. It keeps its own stack:
    // a model's node chain can be far deeper than the thread's stack. Only
    // for visits that do not change the hierarchy.
    template<typename Self, typename Visit>
    static void WalkDown(Self& from, bool includeInactive, Visit&& visit)
    {
        std::vector<Self*> stack { &from };
        while (!stack.empty()) {
            Self* o = stack.back();
            stack.pop_back();
            if (visit(*o)) {
                return;
            }
            for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) {
                if (includeInactive || (*it)->activeSelf_) {
                    stack.push_back(it->get());
                }
            }
        }
    }

    static bool IsLive(const Component* c);
    void Attach(std::unique_ptr<Component> c);
    // Runs the activation steps of the subtree after its active-in-hierarchy
    // state changed (see the order in Component.h).
    void PropagateActivation(bool nowActive);
    std::vector<Ref<SceneObject>> ActiveSubtree();
    void SetSceneRecursive(Scene* scene);
    std::unique_ptr<SceneObject> DetachFromParent();

    World* world_;
    Scene* scene_;
    std::string name_;
    std::string tag_ { "Untagged" };
    int layer_ { 0 };
    bool activeSelf_ { true };
    SceneObject* parent_ { nullptr };
    // ActiveInHierarchy's last answer, good while the world's hierarchy
    // version is still `activeVersion_`.
    mutable uint64_t activeVersion_ { 0 };
    mutable bool activeCached_ { false };
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform transform_;
};

}
