#include "engine/core/SceneObject.h"

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <algorithm>

namespace engine {

SceneObject::SceneObject(World& world, Scene& scene, std::string name)
    : world_(&world)
    , scene_(&scene)
    , name_(std::move(name))
    , transform_(*this)
{
}

SceneObject::~SceneObject()
{
    // Children first, then components: handles to all of them read absent
    // after this. Subtrees go deepest first, in the order nested
    // destructors would take them, but the descent keeps its own stack, so
    // every destructor below finds no children left and a deep chain cannot
    // overflow the thread's stack. Children are taken from the back, so
    // each list is reversed once on the way down to keep their order.
    auto reversed = [](SceneObject* o) {
        std::reverse(o->children_.begin(), o->children_.end());
        return o;
    };
    std::vector<SceneObject*> stack { reversed(this) };
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        if (!o->children_.empty()) {
            stack.push_back(reversed(o->children_.back().get()));
            continue;
        }
        stack.pop_back();
        if (!stack.empty()) {
            stack.back()->children_.pop_back(); // o's destructor finds nothing below it
        }
    }
    components_.clear();
    ReleaseHandles();
}

bool SceneObject::IsLive(const Component* c) { return !c->destroyed_; }

bool SceneObject::ActiveInHierarchy() const
{
    // Answers are kept until an active flag or a parent changes anywhere in
    // the world. A walk down a deep subtree then asks in constant time per
    // object instead of climbing to the root from each one.
    const uint64_t version = world_->hierarchyVersion_;
    const SceneObject* known = nullptr; // the first one up with a kept answer
    const SceneObject* topInactive = nullptr;
    for (auto* o = this; o; o = o->parent_) {
        if (o->activeVersion_ == version) {
            known = o;
            break;
        }
        if (!o->activeSelf_) {
            topInactive = o;
        }
    }
    // Pass 2: keep the answer of every object climbed through.
    const bool above = known ? known->activeCached_ : true;
    bool inactiveFromHere = topInactive != nullptr;
    for (auto* o = this; o != known; o = o->parent_) {
        o->activeCached_ = above && !inactiveFromHere;
        o->activeVersion_ = version;
        if (o == topInactive) {
            inactiveFromHere = false;
        }
    }
    return activeCached_;
}

void SceneObject::SetActive(bool active)
{
    if (activeSelf_ == active) {
        return;
    }
    bool was = ActiveInHierarchy();
    activeSelf_ = active;
    ++world_->hierarchyVersion_;
    bool now = ActiveInHierarchy();
    if (was != now) {
        PropagateActivation(now);
    }
}

std::vector<Ref<SceneObject>> SceneObject::ActiveSubtree()
{
    // Depth first, parents before children; only objects active in the hierarchy.
    std::vector<Ref<SceneObject>> order;
    WalkDown(*this, false, [&](SceneObject& o) {
        order.emplace_back(&o);
        return false;
    });
    return order;
}

void SceneObject::PropagateActivation(bool nowActive)
{
    if (nowActive && world_->IsActivationDeferred()) {
        world_->DeferActivation(*this);
        return;
    }
    // Handles, since a step may destroy objects of the walk (the destruction
    // itself waits for the frame's end) or move them out of the hierarchy.
    auto order = ActiveSubtree();
    auto componentsOf = [](SceneObject& o) {
        std::vector<Ref<Component>> comps;
        comps.reserve(o.components_.size());
        for (auto& c : o.components_) {
            comps.emplace_back(c.get());
        }
        return comps;
    };
    if (nowActive) {
        // Pass 1: Awake, parents before children.
        for (auto& ref : order) {
            SceneObject* o = ref.Get();
            if (!o || !o->ActiveInHierarchy()) {
                continue;
            }
            for (auto& cref : componentsOf(*o)) {
                Component* c = cref.Get();
                if (c && !c->awoken_ && !c->destroyed_ && o->ActiveInHierarchy()) {
                    c->awoken_ = true;
                    c->Awake();
                }
            }
        }
        // Pass 2: OnEnable in the same order; Start waits for the next step.
        for (auto& ref : order) {
            SceneObject* o = ref.Get();
            if (!o) {
                continue;
            }
            for (auto& cref : componentsOf(*o)) {
                if (Component* c = cref.Get(); c && c->awoken_ && o->ActiveInHierarchy()) {
                    c->Enable();
                }
            }
        }
        return;
    }
    // Children before their parents. Every routine of the subtree stops, the
    // disabled components' ones too: a routine never runs on an inactive object.
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        SceneObject* o = it->Get();
        if (!o) {
            continue;
        }
        for (auto& cref : componentsOf(*o)) {
            if (Component* c = cref.Get()) {
                c->Disable();
            }
            if (Component* c = cref.Get()) {
                c->StopAllRoutines();
            }
        }
    }
}

SceneObject& SceneObject::Root()
{
    SceneObject* o = this;
    while (o->parent_) {
        o = o->parent_;
    }
    return *o;
}

std::vector<SceneObject*> SceneObject::ChildrenSnapshot() const
{
    std::vector<SceneObject*> out;
    out.reserve(children_.size());
    for (auto& c : children_) {
        out.push_back(c.get());
    }
    return out;
}

SceneObject& SceneObject::CreateChild(std::string name)
{
    auto child = std::make_unique<SceneObject>(*world_, *scene_, std::move(name));
    child->parent_ = this;
    child->layer_ = layer_;
    children_.push_back(std::move(child));
    return *children_.back();
}

std::unique_ptr<SceneObject> SceneObject::DetachFromParent()
{
    if (!parent_) {
        return scene_->ReleaseRoot(*this);
    }
    auto& siblings = parent_->children_;
    auto it = std::find_if(siblings.begin(), siblings.end(), [this](auto& p) { return p.get() == this; });
    std::unique_ptr<SceneObject> self = std::move(*it);
    siblings.erase(it);
    parent_ = nullptr;
    ++world_->hierarchyVersion_;
    return self;
}

void SceneObject::SetParent(SceneObject* parent, bool worldPositionStays)
{
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(*this))) {
        return;
    }
    Vec3 position = transform_.Position();
    Quat rotation = transform_.Rotation();
    Vec3 scale = transform_.LossyScale();
    bool wasActive = ActiveInHierarchy();

    auto self = DetachFromParent();
    // The chain above changed, so the world pose may have without any local change.
    transform_.MarkChanged();
    if (parent) {
        parent_ = parent;
        ++world_->hierarchyVersion_;
        if (parent->scene_ != scene_) {
            SetSceneRecursive(parent->scene_);
        }
        parent->children_.push_back(std::move(self));
    } else {
        scene_->AdoptRoot(std::move(self));
    }

    if (worldPositionStays) {
        transform_.SetPosition(position);
        transform_.SetRotation(rotation);
        Vec3 parentScale = parent ? parent->transform_.LossyScale() : Vec3(1.0f);
        transform_.SetLocalScale(Vec3(parentScale.x != 0.0f ? scale.x / parentScale.x : scale.x,
            parentScale.y != 0.0f ? scale.y / parentScale.y : scale.y,
            parentScale.z != 0.0f ? scale.z / parentScale.z : scale.z));
    }
    bool nowActive = ActiveInHierarchy();
    if (wasActive != nowActive) {
        PropagateActivation(nowActive);
    }
}

int SceneObject::SiblingIndex() const
{
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void SceneObject::SetSiblingIndex(int index)
{
    auto& list = parent_ ? parent_->children_ : scene_->roots_;
    int current = SiblingIndex();
    if (current < 0) {
        return;
    }
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto self = std::move(list[current]);
    list.erase(list.begin() + current);
    list.insert(list.begin() + index, std::move(self));
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const
{
    for (auto* o = parent_; o; o = o->parent_) {
        if (o == &ancestor) {
            return true;
        }
    }
    return false;
}

SceneObject* SceneObject::Find(std::string_view path) const
{
    const SceneObject* node = this;
    size_t start = 0;
    while (node && start < path.size()) {
        size_t slash = path.find('/', start);
        auto name = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        const SceneObject* next = nullptr;
        for (auto& c : node->children_) {
            if (c->name_ == name) {
                next = c.get();
                break;
            }
        }
        node = next;
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return const_cast<SceneObject*>(node == this ? nullptr : node);
}

std::string SceneObject::Path() const
{
    // Joined once from the root down: prepending name by name would copy
    // the whole path at every level of a deep chain.
    std::vector<const std::string*> names;
    size_t length = 0;
    for (auto* o = this; o; o = o->parent_) {
        names.push_back(&o->name_);
        length += o->name_.size() + 1;
    }
    std::string out;
    out.reserve(length);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        if (it != names.rbegin()) {
            out += '/';
        }
        out += **it;
    }
    return out;
}

void SceneObject::MarkPersistent()
{
    SceneObject& root = Root();
    Scene& persistent = world_->Scenes().PersistentScene();
    if (root.scene_ == &persistent) {
        return;
    }
    auto self = root.scene_->ReleaseRoot(root);
    root.SetSceneRecursive(&persistent);
    persistent.AdoptRoot(std::move(self));
}

bool SceneObject::IsPersistent() const { return scene_ == &world_->Scenes().PersistentScene(); }

void SceneObject::SetSceneRecursive(Scene* scene)
{
    WalkDown(*this, true, [scene](SceneObject& o) {
        o.scene_ = scene;
        return false;
    });
}

void SceneObject::Attach(std::unique_ptr<Component> c)
{
    Component& ref = *c;
    ref.owner_ = this;
    ref.world_ = world_;
    components_.push_back(std::move(c));
    if (!ActiveInHierarchy()) {
        return;
    }
    if (world_->IsActivationDeferred()) {
        world_->DeferActivation(*this);
        return;
    }
    ref.awoken_ = true;
    ref.Awake();
    if (ActiveInHierarchy()) {
        ref.Enable();
    }
}

}
