#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
namespace ui {
class RectTransform;
class Text;
}
}

class DownloaderInfo;

// The overlay that shows the download of a car's high-resolution textures.
// It sits lower while a side panel is open.
class CarOptimizationUI : public engine::Component {
public:
    void Show();
    void Hide();
    // subMenu: a side panel is open.
    void UpdatePosition(bool subMenu);

    engine::Ref<engine::ui::Text> textureDownloadValueUI;
    engine::Ref<engine::SceneObject> textureDownloadUI;
    engine::Ref<engine::SceneObject> mainUI;
    // Handed by the car loader to the texture bundle download.
    engine::Ref<DownloaderInfo> downloaderInfo;
    // The overlay's own rect, taken at creation.
    engine::Ref<engine::ui::RectTransform> rectTransform;

protected:
    void Awake() override;
};
