#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <string>

namespace engine {
class SceneObject;
namespace ui {
class Dropdown;
class Toggle;
}
}

namespace Pose {

// The settings window of the pose tracker's camera source: the kind of
// source, the camera (each listed with its field of view), the resolution
// and the mirror flag. Closing it (Exit) writes the chosen camera's index
// and field of view into body tracker 0 of "Orvalis.config", which the
// tracker reads at its next start; resolution and mirror act on the running
// source only.
//
// It is the content of a modal window of its own object: Exit closes that
// object and resumes the running solution, restarting it after a change.
class ImageSourceWithFOVConfig : public engine::Component {
public:
    // Builds the window's controls at the paths the window looks them up by.
    static ImageSourceWithFOVConfig& Create(engine::SceneObject& parent);

    engine::Ref<engine::ui::Dropdown> sourceTypeInput;
    engine::Ref<engine::ui::Dropdown> sourceInput;
    engine::Ref<engine::ui::Dropdown> resolutionInput;
    engine::Ref<engine::ui::Toggle> isHorizontallyFlippedInput;
    bool isChanged { false };
    int selectedCamera { 0 };
    int selectedResolution { 0 };

    void InitializeContents();
    void InitializeSourceType();
    void InitializeSource();
    void InitializeResolution();
    void InitializeIsHorizontallyFlipped();
    void Exit();

    // "0-Front (61.50\uFFFD x 48.20\uFFFD)".
    static std::string CameraLabel(int index, const std::string& name, float horizontal, float vertical);

protected:
    void Start() override { InitializeContents(); }
};

}
