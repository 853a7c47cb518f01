#pragma once

#include "UI/ConfiguratorEltUI.h"

namespace engine::ui {
class Image;
}

// An element with a picture (a paint swatch, a wheel, an accessory), and a
// second picture for the other half of a two-tone paint.
class ConfiguratorEltIconUI : public ConfiguratorEltUI {
public:
    engine::Ref<engine::ui::Image> icon;
    engine::Ref<engine::ui::Image> secondaryIcon;
    // Holder of the second picture; shown only for two-tone paints.
    engine::Ref<engine::SceneObject> secondaryIconMask;
};
