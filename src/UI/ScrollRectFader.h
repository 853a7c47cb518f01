#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
namespace ui {
class ScrollRect;
}
}

// Shows a scroll view's edge gradients while there is more to scroll
// towards that edge.
class ScrollRectFader : public engine::Component {
public:
    engine::Ref<engine::ui::ScrollRect> scroll;
    engine::Ref<engine::SceneObject> gradientStartH;
    engine::Ref<engine::SceneObject> gradientEndH;
    engine::Ref<engine::SceneObject> gradientStartV;
    engine::Ref<engine::SceneObject> gradientEndV;

protected:
    void Update() override;
};
