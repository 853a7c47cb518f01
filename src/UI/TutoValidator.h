#pragma once

#include "engine/core/Component.h"

// What a tutorial popup waits for. A popup takes the validator on its own
// object at its first show, tells it each time it is shown, and polls it
// once per frame while it is on screen: a true answer hides the popup and
// so advances its sequence.
class TutoValidator : public engine::Component {
public:
    // Before the popup becomes visible; a validator that needs a scene
    // reference takes it here.
    virtual void OnPopupShown() { }
    // True once the user has done what the popup asks.
    virtual bool Validate() = 0;
};
