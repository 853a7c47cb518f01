#pragma once

#include "engine/core/Component.h"

#include <filesystem>
#include <string>

namespace Orvalis {

// The component at the root of the portal rig. For now it holds only the
// lookups of the installation's configuration file, which the settings
// files, the camera pose tracker and its camera window use too; reading the
// configuration and building the rig come with the rest of the set-up.
class HalvexPortalConfig : public engine::Component {
public:
    // The app's persistent data folder followed by the directory separator.
    static std::string GetOrvalisConfigFolderPath();
    // The full path of the first "Orvalis.config" in `directory` or one of
    // its parents up to the root; "" when there is none.
    static std::string FindOrvalisConfFile(const std::filesystem::path& directory);
};

}
