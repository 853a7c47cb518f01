#pragma once

#include "AppManagement/Singleton.h"

#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"

// The headset's tracked parts, for the sync layer, which reads the head.
class Headset : public Singleton<Headset> {
public:
    engine::Ref<engine::SceneObject> headTransform;
    engine::Ref<engine::SceneObject> rightHandTransform;
    engine::Ref<engine::SceneObject> leftHandTransform;
    engine::Ref<engine::SceneObject> rightControllerTransform;
    engine::Ref<engine::SceneObject> leftControllerTransform;
};
