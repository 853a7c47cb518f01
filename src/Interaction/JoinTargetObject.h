#pragma once

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiTypes.h"

namespace engine {
class LineRenderer;
class MeshRenderer;
class SceneObject;
}

// Draws a connector between two objects, after every frame update. Between
// two scene objects it stretches its own object, a joint mesh whose
// vertical axis runs from `source` to `target`. From a screen element
// (`isUITarget`) it draws instead a thin line from the target to the
// element's screen position, taken just in front of the main camera.
class JoinTargetObject : public engine::Component {
public:
    engine::Ref<engine::SceneObject> source;
    engine::Ref<engine::SceneObject> target;
    float jointScaleFactor { 0.04f };
    float meshStretchFactor { 1.0f };
    bool isUITarget { false };
    engine::Ref<engine::LineRenderer> line;
    // The joint mesh's renderer.
    engine::Ref<engine::MeshRenderer> renderer;
    // The source's rectangle in screen pixels, taken at start.
    engine::ui::Rect sourceScreenRect;
    float lineWidth { 0.01f };

    // How far in front of the main camera a screen source is placed.
    static constexpr float ScreenSourceDepth = 0.1f;
    // Below this span (metres) the joint is not turned.
    static constexpr float MinSpan = 0.001f;

protected:
    void Start() override;
    void LateUpdate() override;

private:
    // Turns, scales and places the joint between two world points.
    void Stretch(engine::Vec3 from, engine::Vec3 to);
};
