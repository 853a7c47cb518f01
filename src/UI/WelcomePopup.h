#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>

namespace engine {
class SceneObject;
struct VideoClip;
class VideoPlayer;
}

class ChooseCarUI;

// A welcome popup over a looping video. Closing it records that the welcome
// was seen and opens the catalogue with its cards rebuilt.
class WelcomePopup : public engine::Component {
public:
    // Bound in the scene.
    void Show();
    void Close();

    engine::Ref<engine::VideoPlayer> videoPlayer;
    std::shared_ptr<const engine::VideoClip> video;
    engine::Ref<ChooseCarUI> chooseCarUI;
    // The first panel shows when the popup is created, the second is hidden.
    engine::Ref<engine::SceneObject> panel1;
    engine::Ref<engine::SceneObject> panel2;

protected:
    void Awake() override;
};
