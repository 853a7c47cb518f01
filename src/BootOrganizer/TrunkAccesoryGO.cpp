/*
 * Fits one box collider around an accessory's meshes when doBounds is set. Update drops the
 * object's old colliders, merges the renderers' boxes in local space and adds a collider of that
 * size on the tap layer.
 */
#include "BootOrganizer/TrunkAccesoryGO.h"

#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/MeshRenderer.h"

#include <glm/gtx/norm.hpp> // length2

void TrunkAccesoryGO::Register(engine::World& world)
{
    engine::ComponentRegistry::Of(world).Add(
        "TrunkAccesoryGO", [](engine::SceneObject& object, const engine::ComponentData& fields) -> engine::Component* {
            auto& go = object.AddComponent<TrunkAccesoryGO>();
            // A missing field reads as false, so such an object keeps its colliders untouched.
            go.doBounds = fields.GetBool("doBounds", false);
            return &go;
        });
}

void TrunkAccesoryGO::Update()
{
    if (!doBounds) {
        return;
    }
    // Cleared before the work, so a request runs once even when no mesh is found; set it again to
    // refit.
    doBounds = false;
    RemoveExistingColliders();
    const engine::Bounds local = CalculateLocalBounds();
    // The squared diagonal is compared, so this catches boxes under about 0.00001 across,
    // including the zero box returned when no renderer has bounds. The old colliders are already
    // removed by then.
    if (glm::length2(local.Size()) < 1e-10f) {
        engine::Log::Warning("[TrunkAccesoryGO] Aucun enfant valide trouvé pour générer un Collider.");
        return;
    }
    Owner().SetLayer(TapLayer);
    auto& box = Owner().AddComponent<engine::BoxCollider>();
    box.SetCenter(local.center);
    box.SetSize(local.Size());
}

void TrunkAccesoryGO::RemoveExistingColliders()
{
    // Takes the colliders on this object only, not those on its children.
    for (engine::Collider* c : Owner().GetComponents<engine::Collider>()) {
        GetWorld().Destroy(*c);
    }
}

engine::Bounds TrunkAccesoryGO::TransformBoundsToLocal(const engine::Bounds& world) const
{
    return world.Transformed(GetTransform().WorldToLocalMatrix());
}

engine::Bounds TrunkAccesoryGO::CalculateLocalBounds() const
{
    std::optional<engine::Bounds> result;
    for (const engine::MeshRenderer* r : Owner().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        if (const auto world = r->WorldBounds()) {
            // Converted before merging, because the collider's centre and size are given in the
            // object's own space.
            const engine::Bounds local = TransformBoundsToLocal(*world);
            if (result) {
                result->Encapsulate(local);
            } else {
                // The first box starts the union. Starting from a zero box would pull in the
                // origin: a mesh from 1 to 2 would give 0 to 2.
                result = local;
            }
        }
    }
    return result.value_or(engine::Bounds { engine::Vec3(0.0f), engine::Vec3(0.0f) });
}

// The same union kept in world space, again with a zero box at the origin when there is nothing to
// measure.
engine::Bounds TrunkAccesoryGO::CalculateBounds() const
{
    std::optional<engine::Bounds> result;
    for (const engine::MeshRenderer* r : Owner().GetComponentsInChildren<engine::MeshRenderer>(true)) {
        if (const auto world = r->WorldBounds()) {
            if (result) {
                result->Encapsulate(*world);
            } else {
                result = *world;
            }
        }
    }
    return result.value_or(engine::Bounds { engine::Vec3(0.0f), engine::Vec3(0.0f) });
}
