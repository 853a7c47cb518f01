/*
 * Teaches a world's ComponentRegistry to build three physics components from stored fields. Each
 * lambda first adds the component to the object, then reads the fields into it and returns it.
 * Where a getter has a second argument, that is the new component's own value, so a missing field
 * writes back what was already there.
 */
#include "engine/physics/PhysicsRecords.h"

#include "engine/assets/ComponentData.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/physics/PrimitiveColliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/WheelCollider.h"

namespace engine {

void RegisterPhysicsRecords(World& world)
{
    auto& registry = ComponentRegistry::Of(world);
    registry.Add("Rigidbody", [](SceneObject& object, const ComponentData& fields) -> Component* {
        auto& body = object.AddComponent<Rigidbody>();
        body.SetMass(fields.GetFloat("mass", body.Mass()));
        body.SetUseGravity(fields.GetBool("useGravity", body.UseGravity()));
        body.SetKinematic(fields.GetBool("isKinematic", body.IsKinematic()));
        // GetVec3 gets no fallback here, so the field is tested first: without it SetCenterOfMass
        // is not called at all and the body keeps its own centre.
        if (fields.Has("centerOfMass")) {
            body.SetCenterOfMass(fields.GetVec3("centerOfMass"));
        }
        return &body;
    });
    registry.Add("BoxCollider", [](SceneObject& object, const ComponentData& fields) -> Component* {
        auto& box = object.AddComponent<BoxCollider>();
        box.SetSize(fields.GetVec3("size", box.Size()));
        box.SetCenter(fields.GetVec3("center", box.Center()));
        return &box;
    });
    registry.Add("WheelCollider", [](SceneObject& object, const ComponentData& fields) -> Component* {
        auto& wheel = object.AddComponent<WheelCollider>();
        wheel.radius = fields.GetFloat("radius", wheel.radius);
        wheel.suspensionDistance = fields.GetFloat("suspensionDistance", wheel.suspensionDistance);
        wheel.mass = fields.GetFloat("mass", wheel.mass);
        wheel.suspensionSpring.spring = fields.GetFloat("spring", wheel.suspensionSpring.spring);
        wheel.suspensionSpring.damper = fields.GetFloat("damper", wheel.suspensionSpring.damper);
        return &wheel;
    });
}

}
