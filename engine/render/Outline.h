#pragma once

#include "engine/core/Component.h"
#include "engine/render/Color.h"

namespace engine {

// Draws a coloured rim around the meshes of its object and its children:
// each is drawn again, grown along its normals by `width` pixels, behind the
// object. Width 0 draws nothing.
class Outline : public Component {
public:
    Color color { 1.0f, 0.5f, 0.0f, 1.0f };
    float width { 0.0f };

protected:
    void OnEnable() override;
    void OnDisable() override;
};

}
