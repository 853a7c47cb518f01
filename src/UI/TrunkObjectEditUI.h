#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class Button;
class Image;
class Text;
}

// One row of the user object editor's list: an own luggage object with
// its edit and delete buttons. The list fills and binds it.
class TrunkObjectEditUI : public engine::Component {
public:
    engine::Ref<engine::ui::Image> iconUI;
    engine::Ref<engine::ui::Text> nameUI;
    engine::Ref<engine::ui::Button> editButton;
    engine::Ref<engine::ui::Button> deleteButton;
};
