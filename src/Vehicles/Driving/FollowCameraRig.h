#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

// The driving camera's rig: it trails the followed car at its height and
// distance behind the car's heading, catching up smoothly, and looks at a
// point above the car. The heading is the car's yaw only, so the camera
// neither rolls nor pitches with the body.
class FollowCameraRig : public engine::Component {
public:
    // Starts from where the camera is now, keeping its offset from the car as the trailing offset.
    void Follow(engine::SceneObject* followed, engine::SceneObject* lookAt);

    engine::Ref<engine::SceneObject> target;
    engine::Ref<engine::SceneObject> lookAtTarget;
    float distance { 6.0f };
    float height { 2.2f };
    float lookHeight { 0.8f };
    // How fast the camera closes the gap to where it should be, per second.
    float followRate { 4.0f };

protected:
    void LateUpdate() override;
};
