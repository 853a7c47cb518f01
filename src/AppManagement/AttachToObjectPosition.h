#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class SceneObject;
}

// Keeps its object at a fixed offset from another object, found by handle
// or by name, placed after every frame update so it sees where the followed
// object ended up this frame.
class AttachToObjectPosition : public engine::Component {
public:
    // Follows that object from now on, with a fresh initial pose.
    void SetObjectToFollow(engine::SceneObject* object);

    engine::Ref<engine::SceneObject> ObjectToFollow;
    std::string ObjectToFollowName;
    engine::Vec3 Offset { 0.0f };
    engine::Quat rotationOffset { 1.0f, 0.0f, 0.0f, 0.0f };
    bool withRotation { false };
    // Keeps only the turn about the vertical axis.
    bool lockPitch { false };
    bool keepInitialRotation { false };
    bool keepInitialPosition { false };
    engine::Quat initialRotationCorrection { 1.0f, 0.0f, 0.0f, 0.0f };
    engine::Vec3 initialPositionCorrection { 0.0f };
    engine::Vec3 initialPosition { 0.0f };
    // Per world axis, a non-zero limit keeps the object within that distance of its initial position.
    bool isApplyLimits { false };
    engine::Vec3 limitValues { 0.0f };
    bool removeLocalRotX { false };
    bool removeLocalRotY { false };
    bool removeLocalRotZ { false };

protected:
    void Start() override;
    void LateUpdate() override;

private:
    void LookForObjectToFollow();
    void TakeInitialPose();
    void Place();
};
