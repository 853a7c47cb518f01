#include "engine/platform/AppSettingsPage.h"

#include "engine/core/Log.h"

namespace engine {

// The false result lets a caller tell that the user was sent nowhere.
bool DesktopAppSettingsPage::OpenAppSettings()
{
    Log::Warning("[AppSettingsPage] This desktop has no settings page for the app; start it again with --camera-permission granted");
    return false;
}

}
