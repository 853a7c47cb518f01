#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

namespace Orvalis {

// A bone of a displayed skeleton: after every frame update it stretches
// its object between two joint objects, its up axis along the span, so a
// mesh reaching one unit above and below its origin spans them exactly.
// Not the showroom's connector of the same short name.
class JoinTargetObject : public engine::Component {
public:
    engine::Ref<engine::SceneObject> source;
    engine::Ref<engine::SceneObject> target;
    // The bone's thickness both ways across it.
    float jointScaleFactor { 0.04f };

protected:
    void LateUpdate() override;
};

}
