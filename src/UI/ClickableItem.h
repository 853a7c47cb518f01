#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// The base of every tappable object on a car model: the gestures turn a
// short tap on its collider into OnClick. A kind of hotspot overrides
// OnClick with what its tap does, and debounces it on `lastActionTime`.
class ClickableItem : public engine::Component {
public:
    virtual void OnClick() { }
    virtual void SetHover(bool value) { isHover = value; }

    bool isHover { false };
    // Whether the hotspot's contents are shown (the popup's open state).
    bool isContentsVisible { false };
    // Scaled time of the last accepted click; far in the past at creation
    // so that the first click always passes the debounce.
    float lastActionTime { -1000.0f };
};

// Sits on a collider's hierarchy and names the item a tap on that collider
// clicks; the gestures look for it on the hit object and its parents.
class InfoPopupReference : public engine::Component {
public:
    engine::Ref<ClickableItem> referenceItem;
};
