#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class Animator;
}

// The mask animation of a side panel, driven by the triggers "Open" and "Close".
class ModificationMaskUI : public engine::Component {
public:
    void Open();
    void Close();

    engine::Ref<engine::Animator> animator;
};
