/*
 * Turns the portal installation's record into XML and back, and builds two ready-made records. The
 * VisitFields overloads supply element names and fields to the xml templates, which the static
 * methods call with the root name and log prefix. GetConfigOrStd adds a fallback to StdConfig, so
 * it returns a record even when the file gives none. The two Generate methods build a record and
 * pass it to SetConfig, which makes the whole text before it asks for the file to be written.
 */
#include "Tracking/HalvexPortal/Scripts/Data/PortalConfiguration.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/World.h"
#include "engine/platform/DeviceInfo.h"

#include "Tracking/HalvexPortal/Scripts/Data/XmlRecord.h"

#include <sstream>
#include <system_error>

namespace Orvalis::Data {

namespace fs = std::filesystem;
using Orvalis::Tracking::BodyTrackerConfig;

namespace {

constexpr const char* LogPrefix = "[PortalConfiguration] : ";
constexpr const char* RootName = "PortalConfiguration";
constexpr const char* FileName = "Orvalis.config";

}

namespace xml {

// The one field list of each record, in document order. Reading and writing
// both walk it, so the two can never disagree on a name or on the order.
template<typename F> void VisitFields(BodyTrackerConfig& t, F& f)
{
    f("Type", t.Type);
    f("SystemId", t.SystemId);
    f("SensorId", t.SensorId);
    f("Angle", t.Angle);
    f("Pitch", t.Pitch);
    f("OffsetX", t.OffsetX);
    f("OffsetY", t.OffsetY);
    f("OffsetZ", t.OffsetZ);
    f("TrackingAreaWidth", t.TrackingAreaWidth);
    f("TrackingAreaDepth", t.TrackingAreaDepth);
    f("TrackingAreaHorizontalOffset", t.TrackingAreaHorizontalOffset);
    f("Interpolation", t.Interpolation);
    // The spelling is part of the file format. If the string were corrected, the element in
    // existing files would count as unknown and be skipped, and the field would silently keep its
    // default.
    f("MacAdressForUDP", t.MacAdressForUDP);
    f("ComputerNameForUDP", t.ComputerNameForUDP);
    f("MediaPipeCameraId", t.MediaPipeCameraId);
    f("MediaPipeCameraResolutionWidth", t.MediaPipeCameraResolutionWidth);
    f("MediaPipeCameraResolutionHeight", t.MediaPipeCameraResolutionHeight);
    f("MediaPipeCameraHorizontalFOV", t.MediaPipeCameraHorizontalFOV);
    f("MediaPipeCameraVerticalFOV", t.MediaPipeCameraVerticalFOV);
    f("MediaPipeModelComplexity", t.MediaPipeModelComplexity);
    f("MediaPipeSmoothFactor", t.MediaPipeSmoothFactor);
}

template<typename F> void VisitFields(Swiper& s, F& f)
{
    f("active", s.active);
    f("devMode", s.devMode);
    f("comPort", s.comPort);
    f("ticketsDelayHighLow", s.ticketsDelayHighLow);
    f("ticketsDelayLowHigh", s.ticketsDelayLowHigh);
    f("ticketsDelay", s.ticketsDelay);
}

template<typename F> void VisitFields(DMXDevice& d, F& f)
{
    f("universe", d.universe);
    f("address", d.address);
    f("type", d.type);
}

// Corners are stored as nine separate numbers: A is the origin of the wall, B gives its width and
// C its height.
template<typename F> void VisitFields(Wall& w, F& f)
{
    f("systemID", w.systemID);
    f("name", w.name);
    f("Ax", w.Ax);
    f("Ay", w.Ay);
    f("Az", w.Az);
    f("Bx", w.Bx);
    f("By", w.By);
    f("Bz", w.Bz);
    f("Cx", w.Cx);
    f("Cy", w.Cy);
    f("Cz", w.Cz);
}

// W comes before Y here, matching the record's declaration; the positional initialisers further
// down rely on that same order.
template<typename F> void VisitFields(Channel& c, F& f)
{
    f("name", c.name);
    f("screenName", c.screenName);
    f("viewportX", c.viewportX);
    f("viewportW", c.viewportW);
    f("viewportY", c.viewportY);
    f("viewportH", c.viewportH);
    f("screen", c.screen);
}

// A new field needs a line here at the same place as in the struct. Without it the value is lost
// on saving and comes back as the default after loading, so a record read back would no longer
// compare equal to the one written.
template<typename F> void VisitFields(PortalConfiguration& c, F& f)
{
    f("BodyTrackers", c.BodyTrackers);
    f("BodyTrackerComPort", c.BodyTrackerComPort);
    f("IpClientAdress", c.IpClientAdress);
    f("GameCommunicationPort", c.GameCommunicationPort);
    f("ManageProjectors", c.ManageProjectors);
    f("BankMode", c.BankMode);
    f("BankCOMPort", c.BankCOMPort);
    f("UseCoins", c.UseCoins);
    // A nested record rather than a plain value; its own overload above lists what goes inside the
    // element.
    f("Swipe", c.Swipe);
    f("DMXDevices", c.DMXDevices);
    f("PortalScreenPosX", c.PortalScreenPosX);
    f("PortalScreenPosY", c.PortalScreenPosY);
    f("PortalScreenWidth", c.PortalScreenWidth);
    f("PortalScreenHeight", c.PortalScreenHeight);
    // Walls and channels are four fixed fields each, not optional lists, so unused ones are still
    // written, with their default values.
    f("Wall1", c.Wall1);
    f("Wall2", c.Wall2);
    f("Wall3", c.Wall3);
    f("Wall4", c.Wall4);
    f("Channel1", c.Channel1);
    f("Channel2", c.Channel2);
    f("Channel3", c.Channel3);
    f("Channel4", c.Channel4);
    f("InterocularDistance", c.InterocularDistance);
    f("SideBySide", c.SideBySide);
    f("Anaglyph", c.Anaglyph);
    f("AnaglyphRedGain", c.AnaglyphRedGain);
    f("AnaglyphRedGamma", c.AnaglyphRedGamma);
    f("AnaglyphRedCompensation", c.AnaglyphRedCompensation);
    f("AnaglyphCyanGain", c.AnaglyphCyanGain);
    f("AnaglyphCyanGamma", c.AnaglyphCyanGamma);
    f("AnaglyphCyanCompensation", c.AnaglyphCyanCompensation);
    f("AnaglyphBlackDepth", c.AnaglyphBlackDepth);
    f("UseIndividualDisplays", c.UseIndividualDisplays);
    f("StartDisplay", c.StartDisplay);
    f("DisplayRotationOffset", c.DisplayRotationOffset);
    f("ConvergenceFix", c.ConvergenceFix);
    f("AutoHideClient", c.AutoHideClient);
    f("StopTime", c.StopTime);
    f("IsStopKeyActivated", c.IsStopKeyActivated);
    f("WebUpdateDomain", c.WebUpdateDomain);
    f("Apps", c.Apps);
    f("OrvalisGUIHost", c.OrvalisGUIHost);
    f("ClientStandAlone", c.ClientStandAlone);
    f("ExePathForStandAlone", c.ExePathForStandAlone);
    f("CoinsRecordFile", c.CoinsRecordFile);
    f("ControlScreenPosY", c.ControlScreenPosY);
    f("ControlScreenPosX", c.ControlScreenPosX);
    f("ControlScreenWidth", c.ControlScreenWidth);
    f("ControlScreenHeight", c.ControlScreenHeight);
    f("MediaFolder", c.MediaFolder);
    f("AppFolder", c.AppFolder);
    f("I18Ntags", c.I18Ntags);
    f("PayModel", c.PayModel);
    f("SupervisionCommunicationPort", c.SupervisionCommunicationPort);
    f("DisplaySupervision", c.DisplaySupervision);
    f("UpdateServerPort", c.UpdateServerPort);
    f("UpdateServerAddress", c.UpdateServerAddress);
    f("AdministratorPassword", c.AdministratorPassword);
    f("WindowWidth", c.WindowWidth);
    f("WindowHeight", c.WindowHeight);
    f("WindowX", c.WindowX);
    f("WindowY", c.WindowY);
    f("WaitPanelX", c.WaitPanelX);
    f("WaitPanelY", c.WaitPanelY);
    f("WaitPanelWidth", c.WaitPanelWidth);
    f("WaitPanelHeight", c.WaitPanelHeight);
}

// List items are elements named after their record type.
template<> constexpr const char* ItemName<BodyTrackerConfig>() { return "BodyTrackerConfig"; }
// Both specialisations must stay above the methods that read or write the record, because an
// explicit specialisation has to be declared before the first use that would instantiate the
// primary template.
template<> constexpr const char* ItemName<DMXDevice>() { return "DMXDevice"; }

}

namespace {

// Prefers the current world's DeviceInfo service and falls back to a temporary desktop one, so the
// standard and sample records can also be built when no world is current or the world has no such
// service.
std::string HostName()
{
    // The desktop device name is the machine's host name.
    if (auto* world = engine::World::Current()) {
        if (auto* info = world->GetService<engine::DeviceInfo>()) {
            return info->DeviceName();
        }
    }
    return engine::DesktopDeviceInfo {}.DeviceName();
}

}

std::optional<std::string> PortalConfiguration::ReadConfig(const fs::path& file) { return xml::ReadDocumentFile(file, LogPrefix); }

std::optional<PortalConfiguration> PortalConfiguration::GetConfig(std::istream& buffer)
{
    return xml::ParseText<PortalConfiguration>(buffer, RootName, LogPrefix);
}

std::optional<PortalConfiguration> PortalConfiguration::GetConfig(const fs::path& file)
{
    return xml::ParseFile<PortalConfiguration>(file, RootName, LogPrefix);
}

PortalConfiguration PortalConfiguration::GetConfigOrStd(const fs::path& file)
{
    std::error_code ec;
    // Tested separately because an empty result from GetConfig does not tell a missing file from a
    // damaged one. The error_code overload does not throw; if the check itself fails it returns
    // false, and the file is reported as missing.
    bool missing = !fs::exists(file, ec);
    if (auto c = GetConfig(file)) {
        return *c;
    }
    // For a damaged file this follows the error line from GetConfig; for a missing one, where
    // GetConfig is silent, it is the only message.
    engine::Log::Warning(std::string(LogPrefix) + (missing ? "No configuration at " : "Damaged configuration at ") + file.string()
        + ", using the standard configuration");
    // The standard record is only returned, not saved, so the next call with the same bad path
    // ends here again.
    return StdConfig();
}

// Qualified because an unqualified ToXml would find this member, which takes one argument.
std::string PortalConfiguration::ToXml(const PortalConfiguration& c) { return xml::ToXml(c, RootName); }

bool PortalConfiguration::SetConfig(const fs::path& file, const PortalConfiguration& c)
{
    return xml::WriteDocumentFile(file, ToXml(c), LogPrefix);
}

bool PortalConfiguration::SetConfig(const PortalConfiguration& c) { return xml::WriteInWorkingFolder(FileName, ToXml(c), LogPrefix); }

PortalConfiguration PortalConfiguration::StdConfig()
{
    // Starts from the defaults in the struct, so a changed default there also changes this record
    // wherever no line below sets the field. Walls and channels 2 to 4 stay at theirs.
    PortalConfiguration c;
    BodyTrackerConfig t;
    t.Type = "NUITRACK";
    t.SystemId = 0;
    t.SensorId = 0;
    t.Angle = 180.0f;
    t.Pitch = 10.0f;
    t.OffsetX = 0.0f;
    t.OffsetY = 1.8f;
    t.OffsetZ = 0.0f;
    t.TrackingAreaWidth = 3.0f;
    t.TrackingAreaDepth = 2.0f;
    t.TrackingAreaHorizontalOffset = 0.0f;
    t.Interpolation = true;
    t.MacAdressForUDP = "";
    // Looked up at each call, so records built on two machines can differ in this field and then
    // compare unequal.
    t.ComputerNameForUDP = HostName();
    t.MediaPipeCameraId = 2;
    t.MediaPipeCameraResolutionWidth = 640;
    t.MediaPipeCameraResolutionHeight = 360;
    t.MediaPipeCameraHorizontalFOV = 87.0f;
    t.MediaPipeCameraVerticalFOV = 58.0f;
    t.MediaPipeModelComplexity = 0;
    t.MediaPipeSmoothFactor = 0.4f;
    // The vector copies t, so the tracker must be complete by this point; later changes to t would
    // not reach c.
    c.BodyTrackers = std::vector<BodyTrackerConfig> { t };

    c.ManageProjectors = false;
    c.BodyTrackerComPort = -1;
    c.PortalScreenWidth = 1920;
    c.PortalScreenHeight = 1080;
    c.GameCommunicationPort = 8001;

    // The numbers are the corners A, B and C, each as x, y, z. The width is 0.605 - (-0.605) =
    // 1.21 and the height 1.625 - 0.94 = 0.685, a ratio of about 1.77, close to the 1920 x 1080
    // set above.
    c.Wall1 = Wall { 0, "FrontWall", -0.605f, 0.94f, 0.0f, 0.605f, 0.94f, 0.0f, -0.605f, 1.625f, 0.0f };
    // The second string must equal the wall's name, since that ties the channel to it. The
    // fractions are X, W, Y, H, so 0, 1, 0, 1 covers the whole wall; its left half would be 0,
    // 0.5, 0, 1.
    c.Channel1 = Channel { "Front", "FrontWall", 0.0f, 1.0f, 0.0f, 1.0f, 0 };

    c.SideBySide = false;
    c.Anaglyph = false;
    // NOTE: negative, unlike the record's default: the standard rig swaps the eyes.
    c.InterocularDistance = -0.065f;
    // This and StartDisplay both depart from the struct's defaults, which are false and 0.
    c.UseIndividualDisplays = true;
    c.StartDisplay = 1;

    c.StopTime = "-1";
    // Optional strings not set here, such as MediaFolder and PayModel, hold nothing and are left
    // out of the document.
    c.AppFolder = "Apps";
    c.SupervisionCommunicationPort = 8000;
    c.UpdateServerPort = 65000;
    c.UpdateServerAddress = "127.0.0.1";
    return c;
}

// Makes no check for an existing file, so a configuration already at that path is replaced.
bool PortalConfiguration::GenerateStdConfig(const fs::path& file) { return SetConfig(file, StdConfig()); }

// Sets fewer fields than StdConfig: the display choice and the tracker's MediaPipe values stay at
// their structs' defaults.
PortalConfiguration PortalConfiguration::SampleConfig()
{
    PortalConfiguration c;
    BodyTrackerConfig t;
    t.Type = "NUITRACK,KINECTV2,ASTRA,MEDIAPIPE";
    t.Angle = 180.0f;
    t.Pitch = 0.0f;
    t.OffsetY = 1.6f;
    t.TrackingAreaWidth = 3.0f;
    t.TrackingAreaDepth = 2.2f;
    t.Interpolation = true;
    t.MacAdressForUDP = "00:1a:2b:3c:4d:5e";
    t.ComputerNameForUDP = HostName();
    c.BodyTrackers = std::vector<BodyTrackerConfig> { t };

    c.BodyTrackerComPort = -1;
    c.GameCommunicationPort = 8001;
    c.ManageProjectors = false;
    c.PortalScreenWidth = 1920;
    c.PortalScreenHeight = 1080;
    // One entry is enough to make the DMXDevices element appear in the document; StdConfig leaves
    // the list unset, so there it is absent.
    c.DMXDevices = std::vector<DMXDevice> { DMXDevice { 0, 13, "NOTUSED" } };
    // A and B share y = 0, which puts the lower edge on the floor, and C repeats A's x, which
    // keeps the wall upright.
    c.Wall1 = Wall { 0, "FrontWall", -2.0f, 0.0f, 0.0f, 2.0f, 0.0f, 0.0f, -2.0f, 2.2f, 0.0f };
    c.Channel1 = Channel { "Front", "FrontWall", 0.0f, 1.0f, 0.0f, 1.0f, 0 };
    // Positive and equal to the struct's default, unlike the negative value in StdConfig.
    c.InterocularDistance = 0.065f;
    c.StopTime = "-1";
    c.AppFolder = "Apps";
    c.SupervisionCommunicationPort = 8000;
    c.UpdateServerPort = 65000;
    c.UpdateServerAddress = "127.0.0.1";
    return c;
}

bool PortalConfiguration::GenerateSampleConfig(const fs::path& file) { return SetConfig(file, SampleConfig()); }

}
