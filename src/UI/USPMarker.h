#pragma once

#include "UI/ClickableItem.h"

#include "engine/core/Ref.h"

namespace engine::ui {
class Text;
}
class CarAnimated;
class InfoPopupManager;

// A 3D marker on the car at one selling point. A click opens its selling
// point in the popup (hiding at once whatever the popup showed), or closes
// the popup with its fade when its own selling point is on show. Its label
// reads "close" while its selling point is shown, "open" otherwise.
//
// A tap on the car reaches it through the gestures' popup rays, which look
// at the markers' layer before the doors'.
class USPMarker : public ClickableItem {
public:
    static constexpr int MarkerLayer = 10;

    void Click();
    void OnClick() override { Click(); }
    void Close() { isDisplayed = false; }

    engine::Ref<CarAnimated> car;
    // Index of its selling point in the car's list.
    int id { 0 };
    engine::Ref<engine::ui::Text> markerText;
    float lastClickTime { -1000.0f };
    float debounceTime { 0.2f };
    // A test switch: the next frame clears it and clicks the marker.
    bool debugClick { false };
    engine::Ref<InfoPopupManager> popup;
    bool isDisplayed { false };

    static constexpr const char* OpenKey = "[UI_MARKER_OPEN]";
    static constexpr const char* CloseKey = "[UI_MARKER_CLOSE]";

protected:
    void Start() override;
    void Update() override;

private:
    bool ShowsItsSellingPoint() const;
};
