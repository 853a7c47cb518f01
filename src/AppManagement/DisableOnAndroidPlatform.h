#pragma once

#include "engine/core/Component.h"

// Switches its object, its image and its direct children off when the app
// runs on Android.
class DisableOnAndroidPlatform : public engine::Component {
protected:
    void Awake() override;
};
