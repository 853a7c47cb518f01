#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UiTypes.h"

#include <optional>

namespace engine::ui {
class Image;
class Text;
}

// The headset link button: the joined headset's battery, as a number and an
// icon, refreshed every few seconds while the link is up.
class MRLinkButton : public engine::Component {
public:
    // The icon of a battery percent: 1 the fullest, 4 the emptiest (and unknown).
    static int IconLevel(float percent);

    engine::Ref<engine::ui::Text> batteryUI;
    engine::Ref<engine::ui::Image> batteryImage;
    std::optional<engine::ui::Sprite> batteryLevel1;
    std::optional<engine::ui::Sprite> batteryLevel2;
    std::optional<engine::ui::Sprite> batteryLevel3;
    std::optional<engine::ui::Sprite> batteryLevel4;
    float timeBetweenUpdates { 5.0f };
    bool useImage { false };
    float lastUpdate { 0.0f };

protected:
    void Start() override;
    void Update() override;

private:
    void ShowIcon(int level);
};
