#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>

namespace engine {
class AudioClip;
class AudioSource;
class SceneObject;
}

// One tab of a tabbed popup page: its content shows while it is selected,
// its selected and unselected looks swap, and selecting it clicks. Its
// content hides when it wakes, so a builder sets the fields on an inactive
// object.
class InfoPopupTab : public engine::Component {
public:
    void SetSelected(bool selected);

    engine::Ref<engine::SceneObject> content;
    engine::Ref<engine::SceneObject> selectedObj;
    engine::Ref<engine::SceneObject> unSelectedObj;
    std::shared_ptr<const engine::AudioClip> clickAudio;
    // Added at creation with the click; it does not play by itself.
    engine::Ref<engine::AudioSource> audioSrc;

protected:
    void Awake() override;
};
