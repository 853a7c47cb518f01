/*
 * Folds a transform's local pose through its parents, nearest first, up to the root.
 */
#include "engine/physics/BulletGlue.h"

#include "engine/core/SceneObject.h"

namespace engine::detail {

WorldPose ComputeWorldPose(const Transform& t)
{
    WorldPose pose { t.LocalPosition(), t.LocalRotation(), t.LocalScale() };
    for (const Transform* p = t.Parent(); p; p = p->Parent()) {
        // Scale, then rotate, then move: a child at x 1 under an unrotated parent at x 5 with
        // scale 2 lands at x 7.
        pose.position = p->LocalPosition() + p->LocalRotation() * (p->LocalScale() * pose.position);
        pose.rotation = p->LocalRotation() * pose.rotation;
        pose.scale *= p->LocalScale();
    }
    return pose;
}

}
