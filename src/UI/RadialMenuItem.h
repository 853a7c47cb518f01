#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

// An entry of the radial menu's wheel: a button or a separator. The wheel
// lays every active one out by its order under the items' parent.
class RadialMenuItem : public engine::Component { };

// A gap between groups of buttons; its picture stays upright as the wheel turns.
class RadialMenuSeparator : public RadialMenuItem {
public:
    engine::Ref<engine::SceneObject> visual;

protected:
    void Update() override;
};
