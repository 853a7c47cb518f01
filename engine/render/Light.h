#pragma once

#include "engine/core/Component.h"
#include "engine/render/Color.h"

namespace engine {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Hard, Soft };

// A light of the scene; it shines along its object's forward (+z). The
// renderer takes the four strongest lights that reach each object, and the
// strongest directional light with shadows casts the shadow map.
class Light : public Component {
public:
    LightType type { LightType::Directional };
    Color color { 1.0f, 1.0f, 1.0f, 1.0f };
    float intensity { 1.0f };
    float range { 10.0f };
    float spotAngle { 30.0f }; // full cone angle, degrees
    LightShadows shadows { LightShadows::None };
    float shadowStrength { 1.0f };
    unsigned cullingMask { 0xFFFFFFFFu };

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}
