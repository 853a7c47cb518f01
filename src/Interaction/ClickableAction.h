#pragma once

#include "engine/core/Component.h"

// A car hotspot the user taps. Other features may block it for a while:
// each blocker adds one override and gives it back; the hotspot answers
// taps only while none is held.
class ClickableAction : public engine::Component {
public:
    void AddOverride() { ++overrides; }
    // Never below zero, so a stray give-back cannot unblock another's hold.
    void RemoveOverride()
    {
        if (overrides > 0) {
            --overrides;
        }
    }
    bool IsOverridden() const { return overrides > 0; }
    int OverrideCount() const { return overrides; }

private:
    int overrides { 0 };
};
