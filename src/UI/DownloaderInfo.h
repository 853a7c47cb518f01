#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine::ui {
class Image;
class Slider;
class Text;
}

// The progress bar that downloads drive, with an endless sweep for waits of
// unknown length. Without a slider every operation does nothing.
class DownloaderInfo : public engine::Component {
public:
    // Shows value (0 to 1), or 1 - value on an inverted bar; ends the endless sweep.
    void SetValue(float value);
    // Starts the endless sweep from empty.
    void InfiniteLoopDisplay();

    engine::Ref<engine::ui::Slider> slider;
    engine::Ref<engine::ui::Text> textUI;
    bool isSliderInverted { false };
    engine::Ref<engine::ui::Image> mask;
    bool isInfiniteLoop { false };

protected:
    void Update() override;
};
