/*
 * Copies a target's position, and its rotation if wanted, through one helper shared by the update
 * and the setter.
 */
#include "AppManagement/FollowTransform.h"

#include "engine/core/SceneObject.h"

void FollowTransform::SetTarget(engine::SceneObject* object)
{
    target = engine::Ref<engine::SceneObject>(object);
    Follow();
}

void FollowTransform::Update()
{
    Follow();
}

void FollowTransform::Follow()
{
    auto* followed = target.Get();
    // Without a target the object keeps its last pose.
    if (!followed) {
        return;
    }
    GetTransform().SetPosition(followed->GetTransform().Position());
    if (withRotation) {
        GetTransform().SetRotation(followed->GetTransform().Rotation());
    }
}
