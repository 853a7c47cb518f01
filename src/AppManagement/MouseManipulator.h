#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}

// Mouse control of an object: left button turns it, right button moves it
// across the view, the wheel moves it along the view.
class MouseManipulator : public engine::Component {
public:
    engine::Ref<engine::SceneObject> target;
    float rotationSpeed { 5.0f };
    float translationSpeed { 0.01f };
    float zoomSpeed { 5.0f };
    bool rotateOnlyYAxis { true };
    engine::Vec3 lastMousePosition { 0.0f };

protected:
    void Update() override;
};
