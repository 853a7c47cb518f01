#pragma once

#include "Tracking/HalvexPortal/Scripts/Data/Channel.h"
#include "Tracking/HalvexPortal/Scripts/Data/DMXDevice.h"
#include "Tracking/HalvexPortal/Scripts/Data/Swiper.h"
#include "Tracking/HalvexPortal/Scripts/Data/Wall.h"
#include "Tracking/HalvexPortal/Scripts/Tracking/BodyTrackerConfig.h"

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace Orvalis::Data {

// The portal installation's description, stored as the XML document
// "Orvalis.config": the physical screens (walls) in metres, the rendering
// channels on them, stereo and anaglyph tuning, window and display geometry,
// the body trackers, and the control centre's own settings. The control
// centre shares the file, so every element is read and written even where
// the showroom does nothing with it.
//
// Each field is one child element of the root "PortalConfiguration", named
// as the field and written in declaration order. A string or list that holds
// nothing (nullopt) is left out of the document and stays nothing when read
// back; an empty one is written as an empty element. Reading takes elements
// in any order, skips unknown ones and leaves absent ones at their defaults,
// but refuses the whole document when any value does not parse.
struct PortalConfiguration {
    // Trackers and control-centre link.
    std::optional<std::vector<Orvalis::Tracking::BodyTrackerConfig>> BodyTrackers;
    int BodyTrackerComPort { -1 };
    std::string IpClientAdress { "127.0.0.1" };
    int GameCommunicationPort { 0 };
    bool ManageProjectors { false };
    int BankMode { 0 };
    std::string BankCOMPort { "COM1" };
    bool UseCoins { false };
    Swiper Swipe;
    std::optional<std::vector<DMXDevice>> DMXDevices;

    // Portal window, pixels.
    int PortalScreenPosX { 0 };
    int PortalScreenPosY { 0 };
    int PortalScreenWidth { 0 };
    int PortalScreenHeight { 0 };

    // Screens and channels.
    Wall Wall1;
    Wall Wall2;
    Wall Wall3;
    Wall Wall4;
    Channel Channel1;
    Channel Channel2;
    Channel Channel3;
    Channel Channel4;

    // Stereo.
    float InterocularDistance { 0.065f }; // signed, metres
    bool SideBySide { false };
    bool Anaglyph { false };
    float AnaglyphRedGain { 1.0f };
    float AnaglyphRedGamma { 1.0f };
    float AnaglyphRedCompensation { -0.149f };
    float AnaglyphCyanGain { 1.0f };
    float AnaglyphCyanGamma { 1.0f };
    float AnaglyphCyanCompensation { -0.102f };
    float AnaglyphBlackDepth { 0.0133f };

    // Displays.
    bool UseIndividualDisplays { false };
    int StartDisplay { 0 };
    float DisplayRotationOffset { 0.0f };
    float ConvergenceFix { 0.0f };

    // Control centre.
    bool AutoHideClient { true };
    std::string StopTime { "-1" };
    bool IsStopKeyActivated { false };
    std::string WebUpdateDomain { "https://update.orvalis.example/Brickmoor_Hub" };
    std::optional<std::vector<std::string>> Apps;
    std::string OrvalisGUIHost;
    bool ClientStandAlone { false };
    std::optional<std::string> ExePathForStandAlone;
    std::optional<std::string> CoinsRecordFile;
    // NOTE: Y before X, as the document has them.
    int ControlScreenPosY { 0 };
    int ControlScreenPosX { 0 };
    int ControlScreenWidth { 0 };
    int ControlScreenHeight { 0 };
    std::optional<std::string> MediaFolder;
    std::optional<std::string> AppFolder;
    std::optional<std::vector<std::string>> I18Ntags;
    std::optional<std::string> PayModel;
    int SupervisionCommunicationPort { 0 };
    bool DisplaySupervision { false };
    int UpdateServerPort { 0 };
    std::optional<std::string> UpdateServerAddress;
    // WARNING: carried through unchanged; never shown, logged or used here.
    std::optional<std::string> AdministratorPassword;
    int WindowWidth { 0 };
    int WindowHeight { 0 };
    int WindowX { 0 };
    int WindowY { 0 };
    int WaitPanelX { 0 };
    int WaitPanelY { 0 };
    int WaitPanelWidth { 0 };
    int WaitPanelHeight { 0 };

    friend bool operator==(const PortalConfiguration&, const PortalConfiguration&) = default;

    // Reading. A missing file gives nothing, silently. A file that cannot be
    // read, is not well-formed XML, is not a portal configuration or holds a
    // value that does not parse gives nothing and one error line naming the
    // file and the first fault.
    static std::optional<PortalConfiguration> GetConfig(const std::filesystem::path& file);
    // The same for XML text already in memory (no file test).
    static std::optional<PortalConfiguration> GetConfig(std::istream& buffer);
    // The record of the file, or the standard one (StdConfig) when the file
    // is missing or damaged; a damaged file is reported and left in place.
    static PortalConfiguration GetConfigOrStd(const std::filesystem::path& file);
    // The whole text of the file; nothing (with an error line) when it
    // cannot be read.
    static std::optional<std::string> ReadConfig(const std::filesystem::path& file);

    // Writing goes through a temporary file beside the target that is then
    // renamed over it, so readers see the old document or the new one,
    // never a partial one. False, with an error line, on failure; the old
    // file is then left as it was.
    static bool SetConfig(const std::filesystem::path& file, const PortalConfiguration& c);
    // Writes "Orvalis.config" in the process's working folder.
    static bool SetConfig(const PortalConfiguration& c);
    // The document text SetConfig writes.
    static std::string ToXml(const PortalConfiguration& c);

    // The standard installation: one camera tracker, one 1.21 m x 0.685 m
    // screen "FrontWall" 0.94 m above the floor in the plane z = 0, one
    // channel "Front" covering it, shown on individual displays from
    // display 1.
    static PortalConfiguration StdConfig();
    static bool GenerateStdConfig(const std::filesystem::path& file);
    // A 4 m x 2.2 m wall standing on the floor; nothing in the showroom writes it.
    static PortalConfiguration SampleConfig();
    static bool GenerateSampleConfig(const std::filesystem::path& file);
};

}
