#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

namespace engine {
class SceneObject;
namespace ui {
class RectTransform;
}
}

class ARDisplayWindow;
class FrameUI;

// The switch between the 3D and the AR view: shown over the car view unless
// the trunk organiser or the selling points are up, and moved aside on an
// upright device while a side panel is open.
class SwitchViewUI : public engine::Component {
public:
    engine::Ref<ARDisplayWindow> carDisplayUI;
    std::vector<engine::Ref<FrameUI>> frames;
    engine::Ref<engine::SceneObject> mainUI;
    // Both screens are side panels; only whether their content shows is read.
    engine::Ref<FrameUI> bootOrganizerUIManager;
    engine::Ref<FrameUI> uspUI;
    engine::Ref<engine::ui::RectTransform> rectTransform;

protected:
    void Awake() override;
    void Update() override;
};
