#pragma once

#include "UI/ClickableItem.h"

#include "engine/core/Ref.h"

#include <string>

class InfoPopupManager;

// A hotspot that opens the popup on a video, with no title. It accepts at
// most one tap a second.
class ClickablePopupInfo : public ClickableItem {
public:
    void OnClick() override;

    std::string videoURL;
    // The scene's popup when unset.
    engine::Ref<InfoPopupManager> popup;

    static constexpr float ClickDebounce = 1.0f;
};
