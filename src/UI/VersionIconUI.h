#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class SceneObject;
namespace ui {
class Button;
class Image;
class Text;
}
}

// One version of the version bar's drop-down: the version's picture and
// label, and a check mark on the version the configurator holds.
class VersionIconUI : public engine::Component {
public:
    engine::Ref<engine::ui::Image> carImgUI;
    engine::Ref<engine::ui::Text> versionNameUI;
    engine::Ref<engine::SceneObject> check;
    engine::Ref<engine::ui::Button> mainButton;
    std::string carId;
    // The version label as the offer gives it.
    std::string carDefinition;
};
