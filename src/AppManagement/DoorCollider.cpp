/*
 * Prepares a scene node for door taps in two stages. The registered factory sets the layer and
 * makes sure of a collider when the component is added, and the start step later fills that
 * collider with a mesh.
 */
#include "AppManagement/DoorCollider.h"

#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

#include <memory>

void DoorCollider::Register(engine::World& world)
{
    engine::ComponentRegistry::Of(world).Add("DoorCollider", [](engine::SceneObject& object, const engine::ComponentData&) -> engine::Component* {
        object.SetLayer(HotspotLayer);
        // An existing collider is kept, so the node doesn't gain a second one here.
        if (!object.GetComponent<engine::MeshCollider>()) {
            object.AddComponent<engine::MeshCollider>();
        }
        return &object.AddComponent<DoorCollider>();
    });
}

void DoorCollider::Start()
{
    auto* collider = GetComponent<engine::MeshCollider>();
    auto* reference = refObjectName.empty() ? &Owner() : GetWorld().FindObject(refObjectName);
    auto* filter = reference ? reference->GetComponent<engine::MeshFilter>() : nullptr;
    if (!collider || !filter || !filter->mesh) {
        return;
    }
    // A separate copy, so the collider doesn't share the filter's mesh object.
    collider->SetMesh(std::make_shared<engine::Mesh>(*filter->mesh));
}
