/*
 * Registers with the world's ARDevice while enabled and writes the poses given to ApplyPose
 * straight into the object's local transform, replacing its previous position and rotation.
 */
#include "engine/ar/ARTrackedPoseDriver.h"

#include "engine/ar/ARDevice.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

void ARTrackedPoseDriver::ApplyPose(const Pose& pose)
{
    GetTransform().SetLocalPosition(pose.position);
    GetTransform().SetLocalRotation(pose.rotation);
}

void ARTrackedPoseDriver::OnEnable() { ARDevice::Of(GetWorld()).Add(*this); }

void ARTrackedPoseDriver::OnDisable()
{
    if (auto* device = GetWorld().GetService<ARDevice>()) {
        device->Remove(*this);
    }
}

}
