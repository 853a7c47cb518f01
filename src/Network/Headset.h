#pragma once

#include "AppManagement/Singleton.h"

#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

// The headset wearer's head, hands and controllers, which the sync layer
// mirrors to the tablets. It has no behaviour of its own: on this build the
// head is the viewing camera's object.
class Headset : public Singleton<Headset> {
public:
    engine::Ref<engine::SceneObject> headTransform;
    engine::Ref<engine::SceneObject> rightHandTransform;
    engine::Ref<engine::SceneObject> leftHandTransform;
    engine::Ref<engine::SceneObject> rightControllerTransform;
    engine::Ref<engine::SceneObject> leftControllerTransform;
};
