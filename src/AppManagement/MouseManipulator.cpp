/*
 * Turns mouse movement between updates into rotation, panning and zoom of a target object. Each
 * update measures from the position the previous one saved, so saving the new position comes last.
 */
#include "AppManagement/MouseManipulator.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

#include <cmath>
#include <limits>

namespace {

// Multiplying the new turn on the left applies it about a world axis; on the right it would use
// the object's own axis.
void TurnInWorld(engine::Transform& transform, engine::Vec3 axis, float degrees)
{
    transform.SetRotation(engine::Math::AngleAxis(degrees, axis) * transform.Rotation());
}

}

void MouseManipulator::Update()
{
    auto* object = target.Get();
    if (!object) {
        return;
    }
    const auto& input = GetWorld().GetInput();
    engine::Vec2 mouse = input.MousePosition();
    float dx = mouse.x - lastMousePosition.x;
    float dy = mouse.y - lastMousePosition.y;
    float dt = GetWorld().GetTime().deltaTime();
    auto& transform = object->GetTransform();
    auto* camera = engine::Camera::Main(GetWorld());

    if (input.GetMouseButton(0)) {
        if (rotateOnlyYAxis) {
            // Moving 10 units right at speed 5 with a frame time of 0.02 s turns the object by -1
            // degree.
            TurnInWorld(transform, engine::Math::Up, -(dx * rotationSpeed) * dt);
        } else if (camera) {
            const auto& view = camera->GetTransform();
            TurnInWorld(transform, view.Up(), -(dx * rotationSpeed) * dt);
            TurnInWorld(transform, view.Right(), dy * rotationSpeed * dt);
        }
    }
    if (input.GetMouseButton(1) && camera) {
        engine::Vec3 right = camera->GetTransform().Right();
        // This is horizontal and at right angles to the camera's right: (1,0,0) crossed with an up
        // of (0,1,0) gives (0,0,1).
        engine::Vec3 across = glm::cross(right, engine::Math::Up);
        transform.Translate(translationSpeed * (-dy * across - dx * right), true);
    }
    float wheel = input.MouseWheel();
    if (std::fabs(wheel) > std::numeric_limits<float>::denorm_min() && camera) {
        transform.Translate(wheel * zoomSpeed * camera->GetTransform().Forward(), true);
    }
    lastMousePosition = engine::Vec3 { mouse.x, mouse.y, 0.0f };
}
