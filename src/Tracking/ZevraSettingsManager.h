#pragma once

#include "AppManagement/Singleton.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The portal's settings files on a phone or tablet. None of them exists at
// the first start, so when the manager is created without an
// "Orvalis.config" anywhere from the data folder upwards, it unpacks the
// app's default configuration folder (a zip archive shipped with the app)
// into the data folder. It also looks up "Zevra.ini", which names the
// display that takes the touches.
class ZevraSettingsManager : public Singleton<ZevraSettingsManager> {
public:
    // The zip archive of the default configuration folder; the app's shipped
    // copy unless a scene or a test sets another.
    std::vector<std::uint8_t> defaultMobileConfigFolderZipped { ShippedDefaultConfigFolder() };
    static inline const std::string ZevraConfigFile { "Zevra.ini" };

    // The data folder followed by the directory separator.
    static std::string GetConfigFolderPath();
    // The data folder, the separator and "Zevra.ini".
    static std::string GetConfigFilePath();
    // TOUCH_DISPLAY_ID of section "General" in "Zevra.ini"; 0 when it or the
    // file is missing. Never creates the file.
    static int GetTouchDisplayId();

    // Writes every entry of `zip` under `folder`, in archive order. An entry
    // whose path would land outside the folder stops the unpacking with an
    // error line; what was written before stays. False on that, on a damaged
    // archive or on a write failure.
    static bool UnpackConfigFolder(const std::vector<std::uint8_t>& zip, const std::filesystem::path& folder);

    // The archive the content tools build into the app.
    static std::vector<std::uint8_t> ShippedDefaultConfigFolder();

protected:
    // NOTE: replaces the base's creation step without running it: the
    // manager only unpacks, and is never looked up as the instance.
    void Awake() override;
};
