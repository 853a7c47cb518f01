#pragma once

#include "engine/core/Component.h"

// Sets the draw order of every material of the renderer on its object, on
// the renderer's own copies of them.
class SetRenderQueue : public engine::Component {
public:
    void UpdateRenderQueue();

    int queue { 4000 };

protected:
    void Start() override;
};
