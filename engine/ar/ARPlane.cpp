/*
 * Builds and updates the scene objects behind one plane. Setup adds the collider and the visual
 * child, and SetSize later fits both to the measured rectangle. Setup must come first, since
 * SetSize records the size but skips a collider or visual that is not there. SetVisible switches
 * the visual child alone.
 */
#include "engine/ar/ARPlane.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

Vec3 ARPlane::Center() const { return GetTransform().Position(); }

Vec3 ARPlane::Normal() const { return GetTransform().Up(); }

void ARPlane::Setup(uint64_t trackableId, int layer, std::shared_ptr<Material> material)
{
    trackableId_ = trackableId;
    Owner().SetLayer(layer);
    auto& collider = Owner().AddComponent<BoxCollider>();
    // With a thickness of 0.02 the centre sits at -0.01, so the box spans -0.02 to 0 and its top
    // face is the plane itself.
    collider.SetCenter({ 0.0f, -Thickness * 0.5f, 0.0f });

    // A plane mesh a metre square, scaled to the plane's size; drawn just
    // above the floor so that it does not fight with the room's picture.
    SceneObject& visual = GetWorld().CreateObject("Visual");
    visual_ = visual;
    visual.SetParent(&Owner(), false);
    visual.SetLayer(layer);
    visual.GetTransform().SetLocalPosition({ 0.0f, 0.002f, 0.0f });
    visual.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(Mesh::Plane(1.0f));
    auto& renderer = visual.AddComponent<MeshRenderer>();
    renderer.castShadows = false;
    renderer.receiveShadows = false;
    renderer.SetSharedMaterial(std::move(material));
}

void ARPlane::SetSize(Vec2 size)
{
    size_ = size;
    if (auto* collider = Owner().GetComponent<BoxCollider>()) {
        const Vec3 box { size.x, Thickness, size.y };
        // An unchanged box is not set again, so the collider is touched only by a real resize.
        if (collider->Size() != box) {
            collider->SetSize(box);
        }
    }
    if (visual_) {
        visual_->GetTransform().SetLocalScale({ size.x, 1.0f, size.y });
    }
}

bool ARPlane::IsVisible() const { return visual_ && visual_->ActiveSelf(); }

void ARPlane::SetVisible(bool visible)
{
    if (visual_) {
        visual_->SetActive(visible);
    }
}

}
