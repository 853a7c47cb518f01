/*
 * Keeps the enabled canvases and graphics of a world in unordered lists and works out their
 * hierarchy order on request. Each entry stores its index in its list, which Join and Leave must
 * keep in step with the vector. RootCanvases builds a sort key per canvas from parent, sibling and
 * component positions.
 */
#include "engine/ui/UiRegistry.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace engine::ui {

namespace {

// Entries remember their slot, so leaving costs the same however many there are.
template<typename T>
void Join(std::vector<T*>& list, T& item, int T::*slot)
{
    // A slot of zero or more means already listed, so a repeated Add changes nothing.
    if (item.*slot >= 0) {
        return;
    }
    item.*slot = static_cast<int>(list.size());
    list.push_back(&item);
}

// With A, B, C listed, removing A moves C to index 0 and leaves C, B. An item that is not at its
// recorded slot is ignored.
template<typename T>
void Leave(std::vector<T*>& list, T& item, int T::*slot)
{
    int at = item.*slot;
    if (at < 0 || at >= static_cast<int>(list.size()) || list[at] != &item) {
        return;
    }
    T* last = list.back();
    list[at] = last;
    last->*slot = at;
    list.pop_back();
    // Must come last: when the item is itself the last entry, the line updating last's slot has
    // just written to it.
    item.*slot = -1;
}

}

UiRegistry& UiRegistry::Of(World& world) { return world.Service<UiRegistry>(); }

UiRegistry* UiRegistry::Find(World& world) { return world.GetService<UiRegistry>(); }

void UiRegistry::Add(Canvas& canvas) { Join(canvases_, canvas, &Canvas::registrySlot_); }
void UiRegistry::Remove(Canvas& canvas) { Leave(canvases_, canvas, &Canvas::registrySlot_); }
void UiRegistry::Add(Graphic& graphic) { Join(graphics_, graphic, &Graphic::registrySlot_); }
void UiRegistry::Remove(Graphic& graphic) { Leave(graphics_, graphic, &Graphic::registrySlot_); }

std::vector<int> UiRegistry::HierarchyKey(const SceneObject& object)
{
    // Indices are gathered from the object upwards and then reversed. The second child of the
    // first root in the first scene gets 0, 0, 1.
    std::vector<int> key;
    const SceneObject* top = &object;
    for (const SceneObject* o = &object; o; o = o->Parent()) {
        key.push_back(o->SiblingIndex());
        top = o;
    }
    auto scenes = object.GetWorld().Scenes().LoadedScenes();
    auto scene = std::find(scenes.begin(), scenes.end(), &top->GetScene());
    key.push_back(static_cast<int>(scene - scenes.begin()));
    std::reverse(key.begin(), key.end());
    return key;
}

std::vector<int> UiRegistry::ComponentKey(const Component& component)
{
    auto key = HierarchyKey(component.Owner());
    const SceneObject& owner = component.Owner();
    size_t index = 0;
    while (index < owner.ComponentCount() && owner.ComponentAt(index) != &component) {
        ++index;
    }
    // Below zero, so an object's components come before its children.
    key.push_back(static_cast<int>(index) - static_cast<int>(owner.ComponentCount()));
    return key;
}

std::vector<Canvas*> UiRegistry::RootCanvases() const
{
    // Keys are built once per canvas, before sorting, so comparisons need not climb the parents
    // again.
    std::vector<std::pair<std::vector<int>, Canvas*>> keyed;
    for (auto* c : canvases_) {
        if (c->IsEnabled() && c->IsRootCanvas()) {
            keyed.emplace_back(ComponentKey(*c), c);
        }
    }
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        if (a.second->sortingOrder != b.second->sortingOrder) {
            return a.second->sortingOrder < b.second->sortingOrder;
        }
        return a.first < b.first;
    });
    std::vector<Canvas*> out;
    out.reserve(keyed.size());
    for (auto& k : keyed) {
        out.push_back(k.second);
    }
    return out;
}

}
