/*
 * Turns the two configuration files into a running portal. Start drives it: readConfigFile fills
 * portalConf and appConf, ApplyPortalConf derives the wall and channel lists and the stereo copies
 * from portalConf, and scene listeners may then change the records, after which the derived data
 * is built again. Only then are the components and safe areas made from it. A later change to
 * portalConf reaches the lists and copies through ApplyPortalConf, while the getters at the end
 * read the records directly. The world's HalvexPortalVariables carry the outcome, with a flag that
 * stays false when the set-up stops early.
 */
#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalVariables.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalManageOptions.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"
#include "Tracking/HalvexPortal/Scripts/Tracking/HalvexPortalUpdatePlayerFromTracking.h"
#include "Tracking/HalvexPortal/Scripts/vrpn/HalvexPortalVRPNComponent.h"

#include "engine/core/Log.h"
#include "engine/core/Paths.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <system_error>

namespace Orvalis {

namespace fs = std::filesystem;
using Data::AppConfiguration;
using Data::Channel;
using Data::PortalConfiguration;
using Data::Wall;

namespace {

constexpr const char* LogPrefix = "[HalvexPortalConfig] ";

void Info(const std::string& line) { engine::Log::Info(LogPrefix + line); }

// Decimals as the log shows them: the shortest text that reads back.
std::string Decimal(float v)
{
    // std::to_string writes six decimals, so 1.5 arrives as "1.500000" and leaves the loop as
    // "1.5". The point stops the loop, which keeps the zeros of the whole part: 10 becomes "10.",
    // then "10".
    std::string text = std::to_string(v);
    while (text.size() > 1 && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

// The eye textures stay null here, so a channel that ApplyPortalConf builds again starts without
// images.
ChannelParams ParamsOf(const Channel& c)
{
    ChannelParams p;
    p.name = c.name;
    p.screenName = c.screenName;
    p.viewportX = c.viewportX;
    p.viewportW = c.viewportW;
    p.viewportY = c.viewportY;
    p.viewportH = c.viewportH;
    p.screen = c.screen;
    return p;
}

}

std::string HalvexPortalConfig::GetOrvalisConfigFolderPath()
{
    auto* world = engine::World::Current();
    // The world's own folder wins; the default one serves when no world is current or its folder
    // is empty.
    fs::path folder = world && !world->DataFolder().empty() ? world->DataFolder() : engine::Paths::DefaultDataFolder();
    // Appending an empty segment adds the separator.
    return (folder / "").string();
}

std::string HalvexPortalConfig::FindOrvalisConfFile(const fs::path& directory)
{
    std::error_code ec;
    fs::path dir = fs::absolute(directory, ec);
    if (ec) {
        return "";
    }
    // Removes "." and ".." so that each parent_path below really climbs one folder: the parent of
    // "/a/b/.." would otherwise be "/a/b".
    dir = dir.lexically_normal();
    // "a/b/" names the folder "a/b"; without this its parent would be itself.
    if (!dir.has_filename() && dir.has_relative_path()) {
        dir = dir.parent_path();
    }
    while (true) {
        auto candidate = engine::Paths::Join(dir, { "Orvalis.config" });
        // A folder of that name, or a file whose state can't be read, does not count, and the
        // search goes on upwards.
        if (candidate && fs::is_regular_file(*candidate, ec)) {
            return candidate->string();
        }
        fs::path parent = dir.parent_path();
        // The root is its own parent, which ends the climb: from "/data/app" the folders tried are
        // "/data/app", "/data" and "/".
        if (parent.empty() || parent == dir) {
            return "";
        }
        dir = parent;
    }
}

bool HalvexPortalConfig::UsesInCodeDefaults() const
{
    return isEditor || platform == Utils::RuntimePlatform::Android || platform == Utils::RuntimePlatform::IPhonePlayer;
}

void HalvexPortalConfig::Start()
{
    auto& globals = HalvexPortalVariables::Of(GetWorld());
    Info("Initializing HALVEX PORTAL SDK VERSION:" + HALVEX_SDK_VERSION);
    // Lowered before the early return below, so a set-up that stops leaves it false for whoever
    // waits on it.
    globals.isInitDone = false;
    globals.appName = Utils::Application::GetProductName();

    if (!readConfigFile() || !portalConf) {
        return;
    }
    // Listeners change the records, not what was derived from them, so the lists and copies are
    // built again before anything uses them.
    if (!applySceneSpecificParameters.IsEmpty()) {
        applySceneSpecificParameters.Invoke(this);
        ApplyPortalConf();
    }
    createSceneObjects();
    // Raised between the two steps: listeners find the components already added, and what they
    // change in the walls or channels still counts for the safe areas.
    customizeScreenConfiguration.Invoke();
    createScreenSafeAreas();
    engine::Log::Info("[HalvexPortalConfig] : Init DONE");
    // Raised last, so whoever sees it finds the portal object registered and the safe areas
    // computed.
    globals.isInitDone = true;
}

void HalvexPortalConfig::OnDestroy()
{
    auto& globals = HalvexPortalVariables::Of(GetWorld());
    // The handle may already read as absent while its object is being destroyed.
    if (auto* current = globals.portalObject.Get(); !current || current == &Owner()) {
        // Not reached when another portal has registered itself in the meantime; its globals then
        // stay as they are.
        globals.isInitDone = false;
        globals.portalObject.Reset();
    }
}

void HalvexPortalConfig::OnEnable()
{
    // At the first enabling neither the hub nor the configuration exists yet.
    if (auto* hub = Owner().GetComponent<HalvexPortalNetwork>(); hub && portalConf) {
        hub->Init(portalConf->GameCommunicationPort, portalConf->IpClientAdress);
    }
}

bool HalvexPortalConfig::readConfigFile()
{
    // LoadDefaultConfig appends to these lists without clearing them, so they must be empty before
    // it runs.
    wallsParams.clear();
    channelsParams.clear();
    const std::string folder = GetOrvalisConfigFolderPath();
    const std::string path = FindOrvalisConfFile(folder);
    if (!path.empty()) {
        Info("Loading Orvalis.config file from path:" + path);
        // A file that is found but does not read stops the set-up on every platform; the in-code
        // default stands in only for a missing one.
        portalConf = PortalConfiguration::GetConfig(fs::path(path));
        if (!portalConf) {
            // The reader has said why; the portal is not set up.
            return false;
        }
        ApplyPortalConf();
    } else if (!UsesInCodeDefaults()) {
        Info("No orvalis.config file! Please check your HalvexPortalManager object config !");
        return false;
    } else {
        LoadDefaultConfig();
    }
    // A missing App.config does not fail the set-up. Where no default is built, the getters give
    // their fixed values and nbScreens keeps the value it had.
    if (ReadAppConfig()) {
        HalvexPortalVariables::Of(GetWorld()).nbScreens = getNbWalls();
    }
    return true;
}

void HalvexPortalConfig::LoadDefaultConfig()
{
    Info("Load Default config!");
    PortalConfiguration c;
    c.Channel1 = Channel { "Front", "Front", 0.0f, 1.0f, 0.0f, 1.0f, 0 };
    channelsParams.push_back(ParamsOf(c.Channel1));
    // A 3 m x 1.92 m screen, its lower edge 0.5 m above the floor. Kept in
    // the record as well, so that a second ApplyPortalConf (after the scene
    // adjusted the corners, say) still finds its wall and its channel.
    c.Wall1 = Wall { 0, "Front", -1.5f, 0.5f, 0.0f, 1.5f, 0.5f, 0.0f, -1.5f, 2.42f, 0.0f };
    wallsParams.push_back(c.Wall1);
    // The inner braces make one tracker with default settings, not an empty list.
    c.BodyTrackers = std::vector<Orvalis::Tracking::BodyTrackerConfig> { {} };
    c.IpClientAdress = "";
    c.GameCommunicationPort = 8001;
    c.PortalScreenWidth = 1920;
    c.WindowWidth = 1920;
    c.PortalScreenHeight = 1080;
    c.WindowHeight = 1080;

    // Each assignment down to startDisplay sets the record and the component's copy together, so
    // that ApplyPortalConf, which copies the record back, leaves these settings unchanged.
    isSideBySide = c.SideBySide = false;
    isAnaglyph = c.Anaglyph = false;
    AnaglyphRedGain = c.AnaglyphRedGain = 1.0f;
    AnaglyphRedGamma = c.AnaglyphRedGamma = 1.0f;
    AnaglyphRedCompensation = c.AnaglyphRedCompensation = -0.149f;
    AnaglyphCyanGain = c.AnaglyphCyanGain = 1.0f;
    AnaglyphCyanGamma = c.AnaglyphCyanGamma = 1.0f;
    AnaglyphCyanCompensation = c.AnaglyphCyanCompensation = -0.102f;
    AnaglyphBlackDepth = c.AnaglyphBlackDepth = 0.0133f;
    useIndividualDisplays = c.UseIndividualDisplays = true;
    startDisplay = c.StartDisplay = 1;
    // The scene's rotation moves into the record, which a second
    // ApplyPortalConf copies back.
    c.DisplayRotationOffset = displayRotationOffset;
    // A scene value of 90 is now 90 in the record and 0 here, until ApplyPortalConf brings it
    // back.
    displayRotationOffset = 0.0f;
    portalConf = std::move(c);

    Info("Load Default App config!");
    // Holds only for a moment: readConfigFile calls ReadAppConfig next, which replaces it with the
    // file's values or with fresh defaults.
    appConf = AppConfiguration {};
    Info("Read distance warning:" + Decimal(appConf->DistanceWarning));
}

bool HalvexPortalConfig::ReadAppConfig()
{
    const std::string folder = GetOrvalisConfigFolderPath();
    // Looked for in the data folder alone, whereas Orvalis.config may also lie in one of its
    // parents.
    const fs::path file = fs::path(folder) / "App.config";
    std::error_code ec;
    const bool exists = fs::exists(file, ec);
    std::optional<AppConfiguration> read;
    if (exists) {
        // The folder text already ends with the separator, so the file name can follow directly.
        Info("Loading App.config file from path:" + folder + "App.config");
        read = AppConfiguration::GetConfig(file);
        if (!read) {
            // An empty file (an INI lookup of another program may leave one)
            // or a damaged one counts as missing; the reader has said why.
            engine::Log::Warning(std::string(LogPrefix) + "App.config does not read, taken as missing");
        }
    }
    if (read) {
        appConf = std::move(read);
        Info("Read distance warning:" + Decimal(appConf->DistanceWarning));
        return true;
    }
    // Here appConf is left untouched, unlike below, where defaults replace it.
    if (!UsesInCodeDefaults()) {
        Info("No App.config file! Please check your HalvexPortalManager object config !");
        return false;
    }
    Info("Load Default App config!");
    appConf = AppConfiguration {};
    return true;
}

void HalvexPortalConfig::ApplyPortalConf()
{
    // Both lists are rebuilt from nothing, so a second call does not double the walls and
    // channels, and without a record they end up empty.
    wallsParams.clear();
    channelsParams.clear();
    if (!portalConf) {
        return;
    }
    const PortalConfiguration& c = *portalConf;
    isSideBySide = c.SideBySide;
    isAnaglyph = c.Anaglyph;
    AnaglyphRedGain = c.AnaglyphRedGain;
    AnaglyphRedGamma = c.AnaglyphRedGamma;
    AnaglyphRedCompensation = c.AnaglyphRedCompensation;
    AnaglyphCyanGain = c.AnaglyphCyanGain;
    AnaglyphCyanGamma = c.AnaglyphCyanGamma;
    AnaglyphCyanCompensation = c.AnaglyphCyanCompensation;
    AnaglyphBlackDepth = c.AnaglyphBlackDepth;
    useIndividualDisplays = c.UseIndividualDisplays;
    startDisplay = c.StartDisplay;
    displayRotationOffset = c.DisplayRotationOffset;

    // Walls come before channels because CheckWallExists searches the list filled here. A wall
    // without a name is skipped, and so is one of another system: with SystemID 0, a wall of
    // system 1 is left out together with the channels that name only it.
    for (const Wall* w : { &c.Wall1, &c.Wall2, &c.Wall3, &c.Wall4 }) {
        if (w->name && w->systemID == SystemID) {
            wallsParams.push_back(*w);
        }
    }
    // NOTE: only the first channel needs a non-empty name; the others need
    // a name, which may be empty.
    if (c.Channel1.name && !c.Channel1.name->empty() && CheckWallExists(c.Channel1.screenName)) {
        channelsParams.push_back(ParamsOf(c.Channel1));
    }
    for (const Channel* ch : { &c.Channel2, &c.Channel3, &c.Channel4 }) {
        if (ch->name && CheckWallExists(ch->screenName)) {
            channelsParams.push_back(ParamsOf(*ch));
        }
    }
}

bool HalvexPortalConfig::CheckWallExists(const std::optional<std::string>& name) const
{
    // An absent name matches nothing; without the first test it would equal a wall whose name is
    // absent too.
    return name && std::any_of(wallsParams.begin(), wallsParams.end(), [&](const Wall& w) { return w.name == name; });
}

// Needs portalConf, which Start has checked. Each call adds the components anew, so it is meant to
// run once per portal.
void HalvexPortalConfig::createSceneObjects()
{
    engine::SceneObject& root = Owner();
    // Added first because the options component takes a pointer to it.
    auto& hub = root.AddComponent<HalvexPortalNetwork>();
    hub.Init(portalConf->GameCommunicationPort, portalConf->IpClientAdress);
    root.AddComponent<HalvexPortalManageOptions>().Init(&hub);

    Info("Create Portal");
    root.AddComponent<HalvexPortalPlugin>().InitPortal(cameraTemplate.Get(), &root, head.Get(), this, ControlCamera.Get());
    // OnDestroy compares its own object with this one to decide whether the globals are its to
    // clear.
    HalvexPortalVariables::Of(GetWorld()).portalObject = &root;

    // These two are looked up, not added, so either may be absent.
    auto* playerUpdate = root.GetComponent<HalvexPortalUpdatePlayerFromTracking>();
    auto* vrpn = root.GetComponent<HalvexPortalVRPNComponent>();
    const auto& trackers = portalConf->BodyTrackers;
    // One tracker of type "VRPN", in exactly that spelling, is enough to choose VRPN for the whole
    // portal. No list, or trackers without a type, means body tracking.
    const bool useVrpn = trackers
        && std::any_of(trackers->begin(), trackers->end(), [](const auto& t) { return t.Type && *t.Type == "VRPN"; });
    if (useVrpn) {
        if (playerUpdate) {
            playerUpdate->SetEnabled(false);
            Info("Disable HalvexPortalUpdatePlayerFromTracking script because we use VRPN tracking!");
        }
        if (vrpn) {
            vrpn->SetEnabled(true);
            Info("Enable VRPN script because we use VRPN tracking!");
        }
        // Leaves before the body tracking settings, which the disabled component does not receive.
        return;
    }
    if (playerUpdate) {
        playerUpdate->SetEnabled(true);
        Info("Enable HalvexPortalUpdatePlayerFromTracking script because we use body tracking!");
        // Without an App.config record the component keeps the warning distance it already has.
        if (appConf) {
            Info("Applying Distance Warning:" + Decimal(appConf->DistanceWarning));
            playerUpdate->warningZStart = appConf->DistanceWarning;
        }
        playerUpdate->trackerList = trackers;
        // The widest single wall counts, not the sum, and only its extent along X. The in-code
        // default gives |1.5 - (-1.5)| = 3; a wall whose A and B share the same X adds nothing,
        // and no walls give 0.
        float widest = 0.0f;
        for (const Wall& w : wallsParams) {
            // ApplyPortalConf has filtered by system already, but the in-code default wall enters
            // the list without that test.
            if (w.systemID == SystemID) {
                widest = std::max(widest, std::fabs(w.Bx - w.Ax));
            }
        }
        playerUpdate->wallWidth = widest;
    }
    if (vrpn) {
        vrpn->SetEnabled(false);
        Info("Disable VRPN script because we use KINECT tracking!");
    }
}

void HalvexPortalConfig::createScreenSafeAreas()
{
    screenSafeAreas.clear();
    // Channel i is paired with wall i by position, not by name, and the surplus of the longer list
    // gets no area: three walls and two channels give two areas.
    const size_t n = std::min(wallsParams.size(), channelsParams.size());
    for (size_t i = 0; i < n; ++i) {
        screenSafeAreas.emplace_back(channelsParams[i], wallsParams[i], &Owner());
    }
    // Raised even when no area was made, so listeners can also react to an empty list.
    screenSafeAreasUpdated.Invoke();
}

// Getters: the record's values, or the fixed ones where a file is missing.
std::optional<std::vector<Orvalis::Tracking::BodyTrackerConfig>> HalvexPortalConfig::getPortalTrackers() const
{
    // Empty both without a record and with a record that has no tracker list.
    return portalConf ? portalConf->BodyTrackers : std::nullopt;
}
int HalvexPortalConfig::getPortalWindowX() const { return portalConf ? portalConf->PortalScreenPosX : 0; }
int HalvexPortalConfig::getPortalWindowY() const { return portalConf ? portalConf->PortalScreenPosY : 0; }
// The fixed 1920 x 1080 is the size LoadDefaultConfig also writes.
int HalvexPortalConfig::getPortalWindowWidth() const { return portalConf ? portalConf->PortalScreenWidth : 1920; }
int HalvexPortalConfig::getPortalWindowHeight() const { return portalConf ? portalConf->PortalScreenHeight : 1080; }
int HalvexPortalConfig::getControlWindowX() const { return portalConf ? portalConf->ControlScreenPosX : 134; }
int HalvexPortalConfig::getControlWindowY() const { return portalConf ? portalConf->ControlScreenPosY : 2160; }
int HalvexPortalConfig::getControlWindowSizeX() const { return portalConf ? portalConf->ControlScreenWidth : 500; }
int HalvexPortalConfig::getControlWindowSizeY() const { return portalConf ? portalConf->ControlScreenHeight : 800; }
int HalvexPortalConfig::getScreenResolutionX() const { return appConf ? appConf->GameScreenResX : 1024; }
int HalvexPortalConfig::getScreenResolutionY() const { return appConf ? appConf->GameScreenResY : 768; }
int HalvexPortalConfig::getControlScreenResolutionX() const { return appConf ? appConf->ControlScreenResX : 800; }
int HalvexPortalConfig::getControlScreenResolutionY() const { return appConf ? appConf->ControlScreenResY : 500; }
float HalvexPortalConfig::getInterOcularDistance() const { return portalConf ? portalConf->InterocularDistance : 0.065f; }
// Changes the record in memory only; the file is not rewritten. Without a record the value is
// dropped and the getter goes on returning 0.065.
void HalvexPortalConfig::setInterOcularDistance(float distance)
{
    if (portalConf) {
        portalConf->InterocularDistance = distance;
    }
}
float HalvexPortalConfig::getNearPlane() const { return appConf ? appConf->NearPlane : 0.01f; }
// NOTE: 1000 without a record, not the record's own default of 2000.
float HalvexPortalConfig::getFarPlane() const { return appConf ? appConf->FarPlane : 1000.0f; }
// Without a record the port is 0, not the 8001 of the in-code default.
int HalvexPortalConfig::getOrvalisCommunicationPort() const { return portalConf ? portalConf->GameCommunicationPort : 0; }
float HalvexPortalConfig::getConvergenceFix() const { return portalConf ? portalConf->ConvergenceFix : 0.0f; }

}
