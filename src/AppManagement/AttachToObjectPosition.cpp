/*
 * Places its own object relative to a followed one in each late update. The followed object comes
 * from the handle or, while that is empty, from a lookup by name; either way the starting pose is
 * captured before the first placement. Placement then runs in a fixed order, rotation, offset,
 * limits, because each step reads what the one before wrote.
 */
#include "AppManagement/AttachToObjectPosition.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>

namespace {

engine::Quat YawOnly(engine::Quat rotation)
{
    // fmod keeps the sign, so negative yaws need the added turn: -450 gives -90, then 270.
    float yaw = std::fmod(engine::Math::ToEuler(rotation).y, 360.0f);
    if (yaw < 0.0f) {
        yaw += 360.0f;
    }
    return engine::Math::Euler(0.0f, yaw, 0.0f);
}

}

void AttachToObjectPosition::Start()
{
    // Place multiplies by the rotation correction even when keepInitialRotation is off, so it must
    // start as identity.
    initialRotationCorrection = engine::Math::Identity();
    initialPositionCorrection = engine::Vec3 { 0.0f };
    LookForObjectToFollow();
}

void AttachToObjectPosition::SetObjectToFollow(engine::SceneObject* object)
{
    // Null empties the handle, and the next LateUpdate searches by name again if one is set.
    ObjectToFollow = engine::Ref<engine::SceneObject>(object);
    if (object) {
        TakeInitialPose();
    }
}

void AttachToObjectPosition::LookForObjectToFollow()
{
    if (!ObjectToFollow && !ObjectToFollowName.empty()) {
        ObjectToFollow = engine::Ref<engine::SceneObject>(GetWorld().FindObject(ObjectToFollowName));
    }
    if (ObjectToFollow) {
        TakeInitialPose();
    }
}

void AttachToObjectPosition::TakeInitialPose()
{
    const auto& followed = ObjectToFollow->GetTransform();
    auto& own = GetTransform();
    if (keepInitialRotation) {
        initialRotationCorrection = (followed.Rotation() * rotationOffset) * glm::inverse(own.Rotation());
    }
    if (keepInitialPosition) {
        initialPositionCorrection = own.Position() - (followed.Position() + Offset);
    }
    // Recorded whatever the flags, as the limits in Place are centred here.
    initialPosition = own.Position();
}

void AttachToObjectPosition::LateUpdate()
{
    if (ObjectToFollow) {
        Place();
    } else {
        // A frame that finds the object only captures the pose; placing starts with the next one.
        LookForObjectToFollow();
    }
}

void AttachToObjectPosition::Place()
{
    const auto& followed = ObjectToFollow->GetTransform();
    auto& own = GetTransform();

    // Pass 1: the turn.
    if (withRotation) {
        engine::Quat rotation = followed.Rotation() * rotationOffset * initialRotationCorrection;
        if (lockPitch) {
            rotation = YawOnly(rotation);
        }
        own.SetRotation(rotation);
        // Local angles depend on the world rotation just set, so they are zeroed after it.
        if (removeLocalRotX || removeLocalRotY || removeLocalRotZ) {
            engine::Vec3 local = own.LocalEulerAngles();
            local.x = removeLocalRotX ? 0.0f : local.x;
            local.y = removeLocalRotY ? 0.0f : local.y;
            local.z = removeLocalRotZ ? 0.0f : local.z;
            own.SetLocalEulerAngles(local);
        }
    }

    // Pass 2: the offset, turned with the object as it now stands.
    engine::Vec3 offset = keepInitialPosition ? initialPositionCorrection : Offset;
    own.SetPosition(followed.Position() + own.Rotation() * offset);

    // Pass 3: the limits around the initial position, per world axis.
    if (isApplyLimits) {
        engine::Vec3 position = own.Position();
        for (int axis = 0; axis < 3; ++axis) {
            float limit = limitValues[axis];
            // Zero leaves the axis free; a limit of 2 around 5 allows 3 to 7.
            if (limit != 0.0f) {
                position[axis] = std::clamp(position[axis], initialPosition[axis] - limit, initialPosition[axis] + limit);
            }
        }
        own.SetPosition(position);
    }
}
