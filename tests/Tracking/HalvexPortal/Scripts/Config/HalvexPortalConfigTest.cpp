/*
 * Checks how the portal finds its two configuration files and turns them into a working rig. The
 * first fixture builds a small folder tree for the upward search of Orvalis.config. The second
 * writes, omits or damages Orvalis.config and App.config in the data folder, builds a rig with
 * Start, runs one frame and reads the outcome from the config component, its sibling components
 * and the variables looked up by world. Files and component changes must therefore be in place
 * before that frame. The last test works out a safe area directly, with no rig.
 */
#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalVariables.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"
#include "Tracking/HalvexPortal/Scripts/Tracking/HalvexPortalUpdatePlayerFromTracking.h"
#include "Tracking/HalvexPortal/Scripts/vrpn/HalvexPortalVRPNComponent.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

using Orvalis::HalvexPortalConfig;
using Orvalis::HalvexPortalVariables;
using Orvalis::Data::AppConfiguration;
using Orvalis::Data::Channel;
using Orvalis::Data::PortalConfiguration;
using Orvalis::Data::Wall;
namespace fs = std::filesystem;

// Gives each test three nested folders, install/portal/bin, under the driver's data folder.
// Members initialise in declaration order, so the driver must stay first and each path must follow
// the one it is built from.
struct HalvexPortalConfigTest : ::testing::Test {
    engine::TestDriver d;
    fs::path top { d.DataFolder() / "install" };
    fs::path middle { top / "portal" };
    fs::path bottom { middle / "bin" };

    // Creating the deepest folder creates its missing parents too, so one call makes all three.
    HalvexPortalConfigTest() { fs::create_directories(bottom); }

    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // on disk before the search runs.
    static void Touch(const fs::path& p) { std::ofstream(p) << "<PortalConfiguration/>"; }
};

}

TEST_F(HalvexPortalConfigTest, ConfigFolderIsTheDataFolderWithASeparator)
{
    EXPECT_EQ(HalvexPortalConfig::GetOrvalisConfigFolderPath(), d.DataFolder().string() + "/") << "the data folder followed by the separator";
}

TEST_F(HalvexPortalConfigTest, FindsTheNearestFileFromTheFolderUpwards)
{
    // An empty expected string means that nothing was found. The files are created afresh for each
    // case, and start is the folder where the search begins.
    struct Case {
        const char* name;
        std::vector<fs::path> files;
        fs::path start;
        std::string expected;
    };
    // The first case puts a file at both ends of the tree, so only a search that stops at the
    // nearest one passes. The last starts in portal with a file in bin, which shows that the
    // search does not go down. In the trailing separator case the standard parent of "bin/" is
    // "bin" itself, not portal, yet the file in portal must still be found.
    const Case cases[] = {
        { "in the folder itself", { bottom / "Orvalis.config", top / "Orvalis.config" }, bottom, (bottom / "Orvalis.config").string() },
        { "in the parent", { middle / "Orvalis.config" }, bottom, (middle / "Orvalis.config").string() },
        { "two levels up", { top / "Orvalis.config" }, bottom, (top / "Orvalis.config").string() },
        { "start given with a trailing separator", { middle / "Orvalis.config" }, bottom.string() + "/", (middle / "Orvalis.config").string() },
        { "a folder of that name is no file", {}, bottom, "" },
        { "only below the start", { bottom / "Orvalis.config" }, middle, "" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one tree, so leftovers from the case before must go. remove_all takes a
        // file or a folder and accepts a path that does not exist.
        for (const auto& p : { bottom, middle, top }) {
            fs::remove_all(p / "Orvalis.config");
        }
        for (const auto& f : c.files) {
            Touch(f);
        }
        // The case is recognised by its name, so the two strings must be changed together. If they
        // differ, the folder is not made and the case still passes, but on an empty tree.
        if (std::string(c.name) == "a folder of that name is no file") {
            fs::create_directory(bottom / "Orvalis.config");
        }
        EXPECT_EQ(HalvexPortalConfig::FindOrvalisConfFile(c.start), c.expected) << "the first file found going up";
    }
}

namespace {

// A portal rig as a scene holds it: the root with the player update and the
// VRPN component, then the set-up component, started by one frame.
struct PortalSetUpTest : ::testing::Test {
    // Declared first because both file paths below are built from its data folder.
    engine::TestDriver d;
    fs::path orvalis { d.DataFolder() / "Orvalis.config" };
    fs::path app { d.DataFolder() / "App.config" };
    // These three pointers belong to the current rig and are replaced by each call of Start; they
    // are null until the first one.
    engine::SceneObject* portal { nullptr };
    Orvalis::HalvexPortalUpdatePlayerFromTracking* playerUpdate { nullptr };
    Orvalis::HalvexPortalVRPNComponent* vrpn { nullptr };

    // Capture is on before any rig starts, so the tests can look up what the set-up logs in its
    // first frame.
    PortalSetUpTest() { d.world.GetLog().SetCapture(true); }

    // A fresh rig each time (the last one goes): `prepare` runs before the
    // set-up component's first frame.
    HalvexPortalConfig& Start(const std::function<void(HalvexPortalConfig&)>& prepare = {})
    {
        // A second call in one test destroys the previous rig and runs a frame before building the
        // next. A config reference or component pointer kept from an earlier call must not be used
        // afterwards.
        if (portal) {
            d.world.Destroy(*portal);
            d.Step();
        }
        portal = &d.world.CreateObject("Portal");
        playerUpdate = &portal->AddComponent<Orvalis::HalvexPortalUpdatePlayerFromTracking>();
        vrpn = &portal->AddComponent<Orvalis::HalvexPortalVRPNComponent>();
        auto& config = portal->AddComponent<HalvexPortalConfig>();
        // The default argument is an empty std::function, which tests as false; calling it would
        // throw.
        if (prepare) {
            prepare(config);
        }
        // This frame runs the set-up, so anything that should influence it has to happen in
        // `prepare` or earlier.
        d.Step();
        return config;
    }

    // Fills only the first wall and channel and leaves the other slots as the record creates them.
    // Callers add a second wall or channel themselves.
    static PortalConfiguration OneWall(Wall wall, Channel channel)
    {
        PortalConfiguration c;
        c.Wall1 = std::move(wall);
        c.Channel1 = std::move(channel);
        return c;
    }
};

}

TEST_F(PortalSetUpTest, KeepsTheWallsOfItsSystemAndTheChannelsOnThem)
{
    // The expected size and local centre of one safe area, in the units of the wall corners.
    struct SafeArea {
        float width, height;
        engine::Vec3 center;
    };
    struct Case {
        const char* name;
        std::optional<PortalConfiguration> document; // nothing: no file
        std::vector<std::string> walls;
        std::vector<std::string> channels;
        std::vector<SafeArea> safeAreas;
    };
    // The wall runs from A (-1, 0) to B (1, 0) with C at (-1, 2), so it is 2 wide and 2 high.
    // Channel2 starts at 0.5 and spans 0.5 of the width at full height, which gives a 1 by 2 area
    // centred at (0.5, 1). That centre shows it is the second channel that was kept, since both
    // have the empty name.
    PortalConfiguration emptyFirst = OneWall({ 0, "W", -1, 0, 0, 1, 0, 0, -1, 2, 0 }, { "", "W", 0, 1, 0, 1, 0 });
    emptyFirst.Channel2 = { "", "W", 0.5f, 0.5f, 0, 1, 1 };
    PortalConfiguration unnamedSecond = emptyFirst;
    // No name at all differs from an empty one: the second channel is kept with an empty name and
    // dropped without a name.
    unnamedSecond.Channel2.name = std::nullopt;
    // Wall1 has system number 1 and is dropped, and its channel goes with it. Wall2 has number 0
    // and is kept, although no channel shows on it.
    PortalConfiguration otherSystem = OneWall({ 1, "W", -1, 0, 0, 1, 0, 0, -1, 2, 0 }, { "C", "W", 0, 1, 0, 1, 0 });
    otherSystem.Wall2 = { 0, "Mine", -1, 0, 0, 1, 0, 0, -1, 2, 0 };
    PortalConfiguration unknownWall = OneWall({ 0, "W", -1, 0, 0, 1, 0, 0, -1, 2, 0 }, { "C", "Elsewhere", 0, 1, 0, 1, 0 });
    const Case cases[] = {
        { "the standard document", PortalConfiguration::StdConfig(), { "FrontWall" }, { "Front" }, { { 1.21f, 0.685f, { 0, 1.2825f, 0 } } } },
        { "no file on a phone", std::nullopt, { "Front" }, { "Front" }, { { 3.0f, 1.92f, { 0, 1.46f, 0 } } } },
        { "a first channel with an empty name, a second with one", emptyFirst, { "W" }, { "" }, { { 1.0f, 2.0f, { 0.5f, 1.0f, 0 } } } },
        { "a second channel without a name", unnamedSecond, { "W" }, {}, {} },
        { "a wall of another system", otherSystem, { "Mine" }, {}, {} },
        { "a channel on a wall that does not exist", unknownWall, { "W" }, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the case with no file would read the document written by the case before
        // it.
        fs::remove(orvalis);
        if (c.document) {
            ASSERT_TRUE(PortalConfiguration::SetConfig(orvalis, *c.document)) << "set-up";
        }
        auto& config = Start();
        std::vector<std::string> walls, channels;
        for (const auto& w : config.getWalls()) {
            // The substitute text keeps a missing name apart from an empty one when the lists are
            // compared.
            walls.push_back(w.name.value_or("(none)"));
        }
        for (const auto& ch : config.getChannels()) {
            channels.push_back(ch.name.value_or("(none)"));
        }
        EXPECT_EQ(walls, c.walls) << "kept walls, in the record's order";
        EXPECT_EQ(channels, c.channels) << "kept channels, in the record's order";
        // Asserted rather than expected, because the loop below indexes both lists with the same
        // counter.
        ASSERT_EQ(config.screenSafeAreas.size(), c.safeAreas.size()) << "one safe area per wall and channel pair";
        for (size_t i = 0; i < c.safeAreas.size(); ++i) {
            const auto& area = config.screenSafeAreas[i];
            EXPECT_NEAR(area.GetWidth(), c.safeAreas[i].width, 1e-5f) << "safe area width";
            EXPECT_NEAR(area.GetHeight(), c.safeAreas[i].height, 1e-5f) << "safe area height";
            EXPECT_NEAR(glm::distance(area.GetLocalCenter(), c.safeAreas[i].center), 0.0f, 1e-5f) << "safe area centre";
        }
        // Screens are counted by wall, not by channel: a kept wall without a usable channel still
        // counts as one, and the set-up still completes.
        EXPECT_EQ(HalvexPortalVariables::Of(d.world).nbScreens, static_cast<int>(c.walls.size())) << "one screen per kept wall";
        EXPECT_TRUE(HalvexPortalVariables::Of(d.world).isInitDone) << "the set-up completes";
    }
}

TEST_F(PortalSetUpTest, WithoutFilesAPhoneUsesTheInCodeDefaults)
{
    auto& config = Start();
    EXPECT_TRUE(HalvexPortalVariables::Of(d.world).isInitDone) << "the set-up completes";
    // The getter falls back to 1000 when there is no application record, so 2000 shows that a
    // record was made.
    EXPECT_FLOAT_EQ(config.getFarPlane(), 2000.0f) << "the new application record's far plane";
    EXPECT_FLOAT_EQ(config.getNearPlane(), 0.01f) << "the new application record's near plane";
    EXPECT_EQ(config.getOrvalisCommunicationPort(), 8001) << "the default port";
    EXPECT_TRUE(config.UseIndividualDisplays()) << "individual displays on";
    EXPECT_EQ(config.StartDisplay(), 1) << "from display 1";
    ASSERT_NE(portal->GetComponent<Orvalis::HalvexPortalNetwork>(), nullptr) << "the hub is added";
    EXPECT_EQ(portal->GetComponent<Orvalis::HalvexPortalNetwork>()->port, 8001) << "and given the port";
    ASSERT_NE(portal->GetComponent<Orvalis::HalvexPortalPlugin>(), nullptr) << "the renderer is added";
    EXPECT_EQ(Orvalis::HalvexPortalPlugin::SharedOf(d.world).portalCameraStartDisplay, 1) << "the renderer starts on the configured display";
    EXPECT_EQ(HalvexPortalVariables::Of(d.world).portalObject.Get(), portal) << "the portal root is published";
    // The defaults exist in memory only; the set-up must not leave an App.config behind.
    EXPECT_FALSE(fs::exists(app)) << "no file is written";
}

TEST_F(PortalSetUpTest, AnEmptyAppConfigCountsAsMissing)
{
    // Creates a file of zero bytes: it exists but holds no document to read.
    std::ofstream(app).flush();
    auto& config = Start();
    ASSERT_TRUE(config.appConf) << "an application record is made";
    EXPECT_FLOAT_EQ(config.appConf->NearPlane, 0.01f) << "NearPlane default";
    EXPECT_FLOAT_EQ(config.appConf->FarPlane, 2000.0f) << "FarPlane default";
    EXPECT_FLOAT_EQ(config.appConf->DistanceWarning, -1.0f) << "DistanceWarning default";
    EXPECT_TRUE(HalvexPortalVariables::Of(d.world).isInitDone) << "the portal still sets up";
    EXPECT_TRUE(d.world.GetLog().Contains("[HalvexPortalConfig] App.config does not read, taken as missing")) << "a warning says so";
}

TEST_F(PortalSetUpTest, AppConfigValuesReachTheGettersAndThePlayerUpdate)
{
    ASSERT_TRUE(PortalConfiguration::SetConfig(orvalis, PortalConfiguration::StdConfig())) << "set-up";
    AppConfiguration a;
    // The planes and the warning differ from the defaults 0.01, 2000 and -1, so a set-up that
    // ignored the file would fail here.
    a.NearPlane = 0.2f;
    a.FarPlane = 300.0f;
    a.DistanceWarning = -0.6f;
    a.GameScreenResX = 1280;
    ASSERT_TRUE(AppConfiguration::SetConfig(app, a)) << "set-up";
    auto& config = Start();
    EXPECT_FLOAT_EQ(config.getNearPlane(), 0.2f) << "near plane from App.config";
    EXPECT_FLOAT_EQ(config.getFarPlane(), 300.0f) << "far plane from App.config";
    EXPECT_EQ(config.getScreenResolutionX(), 1280) << "screen resolution from App.config";
    EXPECT_FLOAT_EQ(playerUpdate->warningZStart, -0.6f) << "the distance warning reaches the player update";
    // The standard document's wall is 1.21 wide, the same figure as its full-width safe area.
    EXPECT_FLOAT_EQ(playerUpdate->wallWidth, 1.21f) << "the widest wall of the system";
    EXPECT_FLOAT_EQ(config.getInterOcularDistance(), -0.065f) << "eye distance from Orvalis.config";
}

TEST_F(PortalSetUpTest, OnlyATrackerOfTypeVrpnChoosesVrpnTracking)
{
    struct Case {
        const char* type;
        bool vrpnChosen;
    };
    // The comparison is case-sensitive: "vrpn" counts as body tracking, just as "MEDIAPIPE" does.
    const Case cases[] = { { "VRPN", true }, { "vrpn", false }, { "MEDIAPIPE", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto doc = PortalConfiguration::StdConfig();
        Orvalis::Tracking::BodyTrackerConfig second;
        second.Type = c.type;
        // The tracker is added behind the one the standard document already has, so VRPN must be
        // recognised even when it is not first in the list. This is also why two trackers are
        // expected below.
        doc.BodyTrackers->push_back(second);
        ASSERT_TRUE(PortalConfiguration::SetConfig(orvalis, doc)) << "set-up";
        const bool chosen = c.vrpnChosen;
        // Capturing by reference is fine here because Start calls the function before it returns.
        Start([&](HalvexPortalConfig&) {
            // Each starts in the state the set-up must change.
            playerUpdate->SetEnabled(chosen);
            vrpn->SetEnabled(!chosen);
        });
        EXPECT_EQ(vrpn->IsEnabled(), c.vrpnChosen) << "the VRPN component is on exactly for VRPN tracking";
        EXPECT_EQ(playerUpdate->IsEnabled(), !c.vrpnChosen) << "the player update is on exactly for body tracking";
        if (!c.vrpnChosen) {
            ASSERT_TRUE(playerUpdate->trackerList) << "the trackers reach the player update";
            EXPECT_EQ(playerUpdate->trackerList->size(), 2u) << "all of them";
        }
    }
}

TEST_F(PortalSetUpTest, ASceneThatMovesTheDefaultWallKeepsItAndItsChannel)
{
    // The external display sets only the corners of Wall1, then the set-up
    // applies the record again.
    auto& config = Start([](HalvexPortalConfig& c) {
        // Only corners change, so the wall keeps its name and system number and the channel still
        // finds it by name. The handler is added in `prepare` because it has to be registered
        // before the first frame.
        c.applySceneSpecificParameters.Add([](HalvexPortalConfig* self) {
            auto& w = self->portalConf->Wall1;
            w.Ax = -0.85f;
            w.Ay = 0.8f;
            w.Bx = 0.85f;
            w.By = 0.8f;
            w.Cx = -0.85f;
            w.Cy = 1.75f;
        });
    });
    ASSERT_EQ(config.getWalls().size(), 1u) << "the default wall is kept";
    EXPECT_EQ(config.getWalls()[0].name, std::optional<std::string>("Front")) << "under its name";
    EXPECT_FLOAT_EQ(config.getWalls()[0].Bx, 0.85f) << "with the scene's corners";
    ASSERT_EQ(config.getChannels().size(), 1u) << "its channel is kept";
    ASSERT_EQ(config.screenSafeAreas.size(), 1u) << "and gets a safe area";
    // From Ax -0.85 to Bx 0.85 is 1.7, where the unmoved default wall gives 3.0.
    EXPECT_NEAR(config.screenSafeAreas[0].GetWidth(), 1.7f, 1e-5f) << "as wide as the moved wall";
    EXPECT_TRUE(HalvexPortalVariables::Of(d.world).isInitDone) << "the set-up completes";
}

TEST_F(PortalSetUpTest, OtherPlatformsStopWithoutTheirFiles)
{
    struct Case {
        const char* name;
        bool withOrvalis;
        bool initDone;
        const char* line;
    };
    // Only a missing Orvalis.config prevents the set-up from completing. Without App.config the
    // message is logged, no record is made, and the portal still sets up.
    const Case cases[] = {
        { "no Orvalis.config", false, false, "[HalvexPortalConfig] No orvalis.config file! Please check your HalvexPortalManager object config !" },
        { "no App.config", true, true, "[HalvexPortalConfig] No App.config file! Please check your HalvexPortalManager object config !" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(orvalis);
        if (c.withOrvalis) {
            ASSERT_TRUE(PortalConfiguration::GenerateStdConfig(orvalis)) << "set-up";
        }
        // Messages captured in the previous case would otherwise still be there for the check
        // below.
        d.world.GetLog().ClearCaptured();
        // The platform is set before the first frame, since it decides whether missing files are
        // replaced by defaults or reported.
        auto& config = Start([](HalvexPortalConfig& cfg) { cfg.platform = Utils::RuntimePlatform::WindowsPlayer; });
        EXPECT_EQ(HalvexPortalVariables::Of(d.world).isInitDone, c.initDone) << "whether the portal sets up";
        EXPECT_TRUE(d.world.GetLog().Contains(c.line)) << "the missing file is named";
        EXPECT_FALSE(config.appConf) << "no application record is made up";
        EXPECT_FLOAT_EQ(config.getFarPlane(), 1000.0f) << "the getter's own fall-back without a record";
    }
}

TEST_F(PortalSetUpTest, ADamagedOrvalisConfigLeavesThePortalUnset)
{
    // The port holds text where a number belongs, so the file exists but does not read. Unlike a
    // missing file on a phone, it is not replaced by the in-code defaults.
    std::ofstream(orvalis) << "<PortalConfiguration><GameCommunicationPort>port</GameCommunicationPort></PortalConfiguration>";
    Start();
    EXPECT_FALSE(HalvexPortalVariables::Of(d.world).isInitDone) << "the portal does not set up";
    EXPECT_EQ(portal->GetComponent<Orvalis::HalvexPortalNetwork>(), nullptr) << "no portal objects are added";
}

TEST(ScreenSafeAreaTest, ViewportPicksItsPartOfTheWall)
{
    Orvalis::ChannelParams channel;
    channel.viewportX = 0.5f;
    channel.viewportW = 0.5f;
    channel.viewportY = 0.25f;
    channel.viewportH = 0.5f;
    // A is (-1, 1), B is (1, 1) and C is (-1, 3), so the wall is 2 wide and 2 high. Offsets and
    // sizes are fractions of that: A'.x = -1 + 0.5 * 2 = 0, B'.x = 0 + 0.5 * 2 = 1, A'.y = 1 +
    // 0.25 * 2 = 1.5, and the height is 0.5 * 2 = 1.
    Wall wall { 0, "W", -1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 3.0f, 0.0f };
    Orvalis::ScreenSafeArea area(channel, wall, nullptr);
    EXPECT_FLOAT_EQ(area.A.x, 0.0f) << "A' starts half way along the 2 m wall";
    EXPECT_FLOAT_EQ(area.B.x, 1.0f) << "B' ends at the wall's right edge";
    EXPECT_FLOAT_EQ(area.GetWidth(), 1.0f) << "half the wall's width";
    EXPECT_FLOAT_EQ(area.A.y, 1.5f) << "A' a quarter of the height up";
    EXPECT_FLOAT_EQ(area.GetHeight(), 1.0f) << "half the wall's height";
    EXPECT_EQ(area.GetWorldCenter(), area.GetLocalCenter()) << "without a portal the local point stands";
}
