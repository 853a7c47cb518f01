#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}

// One luggage type in the type picker: its icon, its name for types drawn
// without one, and the button that picks it.
class TrunkObjectTypeUI : public engine::Component {
public:
    engine::Ref<engine::ui::Image> iconUI;
    engine::Ref<engine::ui::Text> nameUI;
    engine::Ref<engine::ui::Button> button;
};
