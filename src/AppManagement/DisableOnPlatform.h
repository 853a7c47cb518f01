#pragma once

#include "AppManagement/Utils/Application.h"

#include "engine/core/Component.h"

#include <vector>

// Switches its object off, or destroys it, on the listed player platforms.
class DisableOnPlatform : public engine::Component {
public:
    // A fixed underlying type: stored scene data may hold values outside the list.
    enum AppPlatform : int {
        OculusQuest = 0, // the Android player
        Desktop = 1, // the Windows desktop player
        Apple = 2, // the iPhone player
    };

    // Whether any entry stands for `current`. A value outside the
    // enumeration counts as the entry before it (Android for the first).
    static bool Matches(const std::vector<AppPlatform>& platforms, Utils::RuntimePlatform current);

    std::vector<AppPlatform> platform;
    bool destroyObject { false };

protected:
    void Awake() override;
};
