#pragma once

namespace engine {

// The system's details page of this app, where the user grants what was refused.
class AppSettingsPage {
public:
    virtual ~AppSettingsPage() = default;
    // True when the page was opened.
    virtual bool OpenAppSettings() = 0;
};

// A Linux desktop has no per-app settings page: the call says so in the log.
// The permission answer of the next launch comes from its options instead.
class DesktopAppSettingsPage : public AppSettingsPage {
public:
    bool OpenAppSettings() override;
};

// For tests: counts the openings.
class ScriptedAppSettingsPage : public AppSettingsPage {
public:
    bool OpenAppSettings() override
    {
        ++openCount;
        return true;
    }
    int openCount { 0 };
};

}
