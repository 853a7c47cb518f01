#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

// The base of every tappable object on a car model: the gestures turn a
// short tap on its collider into OnClick. The hover colours, the visuals and
// the click debounce of the hotspot kinds are not built yet; a kind of
// hotspot overrides OnClick with what its tap does.
class ClickableItem : public engine::Component {
public:
    virtual void OnClick() { }
};

// Sits on a collider's hierarchy and names the item a tap on that collider
// clicks; the gestures look for it on the hit object and its parents.
class InfoPopupReference : public engine::Component {
public:
    engine::Ref<ClickableItem> referenceItem;
};
