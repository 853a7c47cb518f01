#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class SceneObject;
}
namespace engine::ui {
class Toggle;
}

// Starts a group of toggles with only the first one on, and the matching
// first panel and check mark shown.
class ToggleGroupHelper : public engine::Component {
public:
    // The first toggle that is on; 0 also when none is.
    int GetOnToggleId() const;

    std::vector<engine::Ref<engine::ui::Toggle>> toggles;
    std::vector<engine::Ref<engine::SceneObject>> switchingObjects;
    std::vector<engine::Ref<engine::SceneObject>> chackMarksObjects;

protected:
    void Start() override;
};
