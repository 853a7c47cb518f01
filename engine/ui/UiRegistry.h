#pragma once

#include <vector>

namespace engine {
class Component;
class SceneObject;
class World;
}

namespace engine::ui {

class Canvas;
class Graphic;

// The canvases and graphics of one world that are enabled on active
// objects. They add themselves in OnEnable and leave in OnDisable, so
// drawing and hit testing never walk the scenes.
//
// Membership is kept in no particular order (leaving is a swap with the
// last entry). The scene-graph order is worked out when asked, from the
// objects' positions, because reparenting and sibling moves change it
// without telling anyone.
class UiRegistry {
public:
    static UiRegistry& Of(World& world);
    // The registry when one exists; never creates it (for shutdown paths).
    static UiRegistry* Find(World& world);

    void Add(Canvas& canvas);
    void Remove(Canvas& canvas);
    void Add(Graphic& graphic);
    void Remove(Graphic& graphic);

    const std::vector<Canvas*>& Canvases() const { return canvases_; }
    const std::vector<Graphic*>& Graphics() const { return graphics_; }

    // Enabled root canvases, lowest sorting order first, ties in hierarchy
    // order. A copy: callers may enable and disable canvases while walking it.
    std::vector<Canvas*> RootCanvases() const;

    // An object's place in its world's hierarchy: the loaded scenes in
    // order, each scene's roots in order, each object before its children.
    // Keys compare lexicographically; an ancestor's key is a prefix of its
    // descendants' keys.
    static std::vector<int> HierarchyKey(const SceneObject& object);
    // The owner's key and then the component's place among its owner's
    // components, which draw in that order and before the owner's children.
    static std::vector<int> ComponentKey(const Component& component);

private:
    std::vector<Canvas*> canvases_;
    std::vector<Graphic*> graphics_;
};

}
