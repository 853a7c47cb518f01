#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

// Shows the logo of the build's platform.
class Logo : public engine::Component {
public:
    engine::Ref<engine::SceneObject> logoForiOS;
    engine::Ref<engine::SceneObject> logoForAndroid;

protected:
    void Start() override;
};
