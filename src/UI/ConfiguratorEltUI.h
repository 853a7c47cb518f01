#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class SceneObject;
namespace ui {
class Button;
class Text;
}
}

// One selectable element of a choice list (an engine, a paint, a wheel, an
// accessory, a car). It has no behaviour of its own: the owning screen sets
// the identity, the label and the highlight, and adds the click handler.
class ConfiguratorEltUI : public engine::Component {
public:
    // The identity a screen finds the element by (engine code, paint key or
    // pair of keys, car-model element id, car id).
    std::string id;
    // A position in a list, where the element stands for one.
    int intId { 0 };
    // Shown while the element is selected or active.
    engine::Ref<engine::SceneObject> highlight;
    engine::Ref<engine::ui::Button> button;
    // Copied by the carousel into its indicator text.
    engine::Ref<engine::ui::Text> text;
};
