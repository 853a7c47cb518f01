/*
 * Turns, stretches and places its object between the two joint objects in the late update, and
 * leaves it alone while either is missing.
 */
#include "Tracking/HalvexPortal/Scripts/Tools/JoinTargetObject.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace Orvalis {

void JoinTargetObject::LateUpdate()
{
    engine::SceneObject* from = source.Get();
    engine::SceneObject* to = target.Get();
    if (!from || !to) {
        return;
    }
    engine::Transform& t = GetTransform();
    const engine::Vec3 start = from->GetTransform().Position();
    const engine::Vec3 d = to->GetTransform().Position() - start;
    // Two joints at one point give no direction: the bone keeps its turn.
    if (glm::dot(d, d) >= 1e-10f) {
        // LookRotation aims forward along d; the quarter turn brings the up axis there instead.
        t.SetRotation(engine::Math::LookRotation(d, engine::Math::Up) * engine::Math::AngleAxis(90.0f, engine::Math::Right));
    }
    t.SetLocalScale({ jointScaleFactor, glm::length(d) / 2.0f, jointScaleFactor });
    // Needs the new turn and scale: joints 2 apart give a y scale of 1.
    t.SetPosition(start + t.Up() * t.LocalScale().y);
}

}
