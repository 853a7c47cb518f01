#pragma once

#include "Tracking/HalvexPortal/Scripts/Data/ButtonDescription.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace Orvalis::Data {

// The running application as the portal installation sees it, stored as the
// XML document "App.config" beside "Orvalis.config", in the same form (see
// XmlRecord.h): the control-panel buttons and the application's description
// for the control centre, and the eye cameras' clipping planes and the
// player's distance warning for the showroom.
//
// The same file may also hold an INI section "General" after the XML, with
// settings the camera pose tracker and the player update look up by key.
struct AppConfiguration {
    // Control centre.
    std::optional<std::vector<ButtonDescription>> ButtonsDescriptions;
    std::optional<std::string> ImageFolder;
    std::optional<std::string> Name;
    std::optional<std::string> Folder;
    std::optional<std::string> Executable;
    std::optional<std::string> Arguments;
    std::optional<std::string> Version;
    bool IsControlPanelUsed { false };
    int MaxPlayers { 0 };

    // Portal.
    float NearPlane { 0.01f }; // metres
    float DistanceWarning { -1.0f }; // metres; negative: no warning
    float FarPlane { 2000.0f }; // metres
    int ControlScreenResX { 0 };
    int ControlScreenResY { 0 };
    int GameScreenResX { 0 };
    int GameScreenResY { 0 };

    friend bool operator==(const AppConfiguration&, const AppConfiguration&) = default;

    // Reading and writing as PortalConfiguration's: a missing file gives
    // nothing silently, a damaged one nothing with an error line; writing
    // replaces the file whole or leaves it as it was.
    static std::optional<AppConfiguration> GetConfig(const std::filesystem::path& file);
    static std::optional<AppConfiguration> GetConfig(std::istream& buffer);
    static std::optional<std::string> ReadConfig(const std::filesystem::path& file);
    static bool SetConfig(const std::filesystem::path& file, const AppConfiguration& c);
    // Writes "App.config" in the process's working folder.
    static bool SetConfig(const AppConfiguration& c);
    static std::string ToXml(const AppConfiguration& c);

    // INI lookups in section "General" of an "App.config"; a missing file,
    // key or unreadable value gives the default. They never create the file.
    // Greater than 0 means on; default 1.
    static int UseMediaPipe(const std::filesystem::path& file);
    // Greater than 0 means on; default 1.
    static int UseLocalExtrapolation(const std::filesystem::path& file);
    // Default 1.
    static float MovementExtrapolation(const std::filesystem::path& file);
};

}
