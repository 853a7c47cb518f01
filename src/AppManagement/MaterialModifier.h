#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"

#include <vector>

namespace engine {
class Material;
class MeshRenderer;
}

// Fades or tints every material of its object's mesh and puts them back as
// they were at start.
class MaterialModifier : public engine::Component {
public:
    // "_Mode" = modeValue, then alpha blending whatever the mode.
    static void SetMaterialMode(engine::Material& material, float modeValue);
    void SetColor(engine::Color color);
    void ResetColor();
    // 1 or more: the initial look; below: the initial alpha times value,
    // faded, and the renderer shown only above 0.
    void SetAlpha(float value);

    // One entry per material, read at start.
    std::vector<engine::Color> initialColor;
    std::vector<float> initialMode;
    engine::Ref<engine::MeshRenderer> mesh;

protected:
    void Start() override;
};
