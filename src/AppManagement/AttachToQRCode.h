#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class SceneObject;
}

// Follows the tracked code whose identifier contains `targetSceneObjectName`
// (letter case ignored). Once a code is found it is kept: no later frame scans again.
class AttachToQRCode : public engine::Component {
public:
    std::string targetSceneObjectName;
    engine::Ref<engine::SceneObject> target;

protected:
    void Start() override;
    void Update() override;
};
