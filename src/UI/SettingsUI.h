#pragma once

#include "engine/core/Component.h"

// The settings screen. Only what the language and country screen needs is
// here; the settings screen's own work completes this class later.
class SettingsUI : public engine::Component {
public:
    // Set when the catalogue must be rebuilt as the settings close (the country changed).
    bool forceUpdateCars { false };
};
