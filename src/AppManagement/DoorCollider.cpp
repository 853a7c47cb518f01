#include "AppManagement/DoorCollider.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"

#include <memory>

void DoorCollider::Start()
{
    auto* collider = GetComponent<engine::MeshCollider>();
    auto* reference = GetWorld().FindObject(refObjectName);
    auto* filter = reference ? reference->GetComponent<engine::MeshFilter>() : nullptr;
    if (!collider || !filter || !filter->mesh) {
        return;
    }
    collider->SetMesh(std::make_shared<engine::Mesh>(*filter->mesh));
}
