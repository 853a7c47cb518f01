/*
 * Looks up a model's animations, textures and materials by name, and builds a live copy of its
 * node tree in a world. The build makes three passes: objects with poses, meshes and lights first,
 * then components from the stored records, then links between those components. A table from node
 * index to created object carries the first pass into the second, and a list of made components
 * with their bound fields carries the second into the third. The order matters because a record
 * may refer to a node, and a link to a component, that comes later in the lists.
 */
#include "engine/assets/ModelAsset.h"

#include "engine/assets/AnimationClip.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

// Linear search in list order: when two animations share a name, the first one is returned.
std::shared_ptr<const AnimationClip> ModelAsset::FindAnimation(std::string_view clipName) const
{
    for (auto& a : animations) {
        if (a->Name() == clipName) {
            return a;
        }
    }
    return nullptr;
}

std::shared_ptr<Texture2D> ModelAsset::FindTexture(std::string_view textureName) const
{
    // Entries can be null here, so each is tested before its name is read.
    for (auto& t : textures) {
        if (t && t->name == textureName) {
            return t;
        }
    }
    return nullptr;
}

std::shared_ptr<Material> ModelAsset::FindMaterial(std::string_view materialName) const
{
    for (auto& m : materials) {
        if (m->name == materialName) {
            return m;
        }
    }
    return nullptr;
}

SceneObject& ModelAsset::Instantiate(SceneObject* parent) const
{
    World& world = parent ? parent->GetWorld() : *World::Current();
    // Built whole, then activated: no Awake runs before the whole model exists.
    World::ActivationBatch batch(world);
    const bool singleRoot = roots.size() == 1;
    // With exactly one root, that node itself becomes the returned object. With none or several,
    // an extra object named after the model holds them, so there is always one object to return.
    const std::string rootName = singleRoot ? nodes[static_cast<size_t>(roots[0])].name : name;
    SceneObject& root = parent ? parent->CreateChild(rootName) : world.CreateObject(rootName);

    // Indexed like nodes; an entry stays null when the walk from the roots does not reach that
    // node.
    std::vector<SceneObject*> objects(nodes.size(), nullptr);
    std::shared_ptr<Material> fallback;

    // Pass 1: objects, poses, meshes and lights, depth first from the roots.
    std::vector<std::pair<int, SceneObject*>> stack;
    // Pushed in reverse because the stack pops from the back: roots 4, 7 are pushed as 7, 4, so 4
    // is created first and siblings keep the model's order.
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        stack.emplace_back(*it, nullptr);
    }
    while (!stack.empty()) {
        auto [index, under] = stack.back();
        stack.pop_back();
        const Node& node = nodes[static_cast<size_t>(index)];
        SceneObject* object = nullptr;
        // The single root was already created above, so it is reused here and only gets its pose
        // and parts.
        if (singleRoot && index == roots[0]) {
            object = &root;
        } else {
            // A null parent marks a top-level node, which goes under the grouping object.
            object = &(under ? under : &root)->CreateChild(node.name);
        }
        objects[static_cast<size_t>(index)] = object;
        auto& t = object->GetTransform();
        t.SetLocalPosition(node.translation);
        t.SetLocalRotation(node.rotation);
        t.SetLocalScale(node.scale);
        if (node.mesh >= 0) {
            const MeshEntry& entry = meshes[static_cast<size_t>(node.mesh)];
            object->AddComponent<MeshFilter>().mesh = entry.mesh;
            std::vector<std::shared_ptr<Material>> mats;
            for (int m : entry.materials) {
                // Any index outside the list, -1 included, takes the fallback instead of being
                // dropped, so the material list stays in step with the sub-meshes.
                if (m >= 0 && static_cast<size_t>(m) < materials.size()) {
                    mats.push_back(materials[static_cast<size_t>(m)]);
                } else {
                    // Made on first need and then shared by every such slot of this call; another
                    // call makes its own.
                    if (!fallback) {
                        fallback = std::make_shared<Material>("Standard");
                        fallback->name = "Default";
                    }
                    mats.push_back(fallback);
                }
            }
            object->AddComponent<MeshRenderer>().SetSharedMaterials(std::move(mats));
        }
        if (node.light) {
            auto& light = object->AddComponent<Light>();
            light.type = node.light->type;
            light.color = node.light->color;
            light.intensity = node.light->intensity;
            light.range = node.light->range;
            light.spotAngle = node.light->spotAngle;
        }
        for (auto c = node.children.rbegin(); c != node.children.rend(); ++c) {
            stack.emplace_back(*c, object);
        }
    }

    // Pass 2: components from the records; node references resolve now.
    auto& registry = ComponentRegistry::Of(world);
    // Keeps the bound fields next to the component, because linking reads them again after the
    // loop that bound them has moved on.
    struct Made {
        Component* component;
        const ComponentRegistry::Entry* entry;
        ComponentData fields;
    };
    std::vector<Made> made;
    for (size_t i = 0; i < nodes.size(); ++i) {
        SceneObject* object = objects[i];
        if (!object) {
            continue; // not in the model's scene
        }
        for (const auto& record : nodes[i].components) {
            // Bound against this copy's root, so two copies of one model each get references of
            // their own.
            const auto fields = record.BindRecord(&root, this, object->Path());
            const auto* entry = registry.Find(fields.TypeName());
            if (!entry) {
                Log::Warning("[GltfImporter] " + name + ": unknown component type " + fields.TypeName() + " on " + object->Path() + "; skipped");
                continue;
            }
            // Only components that were really made enter the list, so the link pass never meets a
            // null one.
            if (Component* c = entry->create(*object, fields)) {
                made.push_back({ c, entry, fields });
            } else {
                Log::Warning("[GltfImporter] " + name + ": component " + fields.TypeName() + " on " + object->Path() + " was not made; skipped");
            }
        }
    }

    // Pass 3: links between components, now that all of them exist.
    for (auto& m : made) {
        if (m.entry->link) {
            m.entry->link(*m.component, m.fields);
        }
    }

    // The batch ends as this returns, after the link pass, so the objects it activates already
    // have their links in place.
    return root;
}

}
