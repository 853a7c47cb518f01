/*
 * Rescales the marker in LateUpdate from its distance to the camera, so that its share of the
 * screen's height stays constant. Create gives the object a sphere of diameter 1, which lets the
 * scale be read directly as a diameter in metres.
 */
#include "BootOrganizer/MeasuringPoint.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

#include <cmath>
#include <memory>

float MeasuringPoint::ScaleAt(float distance, float fieldOfView) const
{
    // At 1 m with a 60 degree field the view is 2 * tan(30 degrees) = 1.155 m high, so a share of
    // 0.025 gives about 0.029 m.
    const float visibleHeight = 2.0f * distance * std::tan(glm::radians(fieldOfView) * 0.5f);
    return visibleHeight * screenShare;
}

void MeasuringPoint::LateUpdate()
{
    engine::Camera* eye = camera ? camera.Get() : engine::Camera::Main(GetWorld());
    if (!eye) {
        return;
    }
    const float distance = glm::length(GetTransform().Position() - eye->GetTransform().Position());
    // The local scale equals the world size only while no parent is scaled.
    GetTransform().SetLocalScale(engine::Vec3 { ScaleAt(distance, eye->fieldOfView) });
}

engine::SceneObject& MeasuringPoint::Create(engine::World& world, std::string name, engine::Color color)
{
    auto& object = world.CreateObject(std::move(name));
    object.AddComponent<MeasuringPoint>();
    object.AddComponent<engine::MeshFilter>().mesh = std::make_shared<engine::Mesh>(engine::Mesh::Sphere(0.5f, 16, 8));
    auto& renderer = object.AddComponent<engine::MeshRenderer>();
    renderer.castShadows = false;
    renderer.receiveShadows = false;
    auto material = std::make_shared<engine::Material>("Unlit");
    material->SetMainColor(color);
    renderer.SetSharedMaterial(std::move(material));
    return object;
}
