/*
 * Checks how the plugin turns walls and channels into eye cameras and how it moves them
 * afterwards. A test adjusts the rig's configuration and calls Init, which builds a cyclop under
 * the portal with a left and a right eye per channel, cloned from the template; the test then
 * reads the eyes back by index. Split screen and head following also need the world to step after
 * Init. Several tests call Init again in a loop to try another configuration.
 */
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"

#include "PortalRig.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalConfig.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPrepareCamera.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/AppQuit.h"
#include "engine/platform/CommandLine.h"
#include "engine/core/DisplayOutputs.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace engine;
using Orvalis::HalvexPortalConfig;
using Orvalis::HalvexPortalPlugin;
using Orvalis::HalvexPortalPrepareCamera;

using PortalTesting::Channel;

// A portal rig with a 2 m wall, one channel on its right half, a head and a
// template camera; Init runs the renderer's set-up as the configuration
// component would.
struct HalvexPortalPluginTest : ::testing::Test {
    // The order of these members matters: the rig is built in this driver's world, and the
    // references below point into the rig.
    TestDriver d;
    PortalTesting::PortalRig rig { d.world };
    SceneObject& portal { rig.root };
    SceneObject& head { rig.head };
    HalvexPortalConfig& config { rig.config };
    Camera& templateCamera { d.world.CreateObject("Template").AddComponent<Camera>() };
    // Null until Init has run, so Eye and CameraOf may be used only after it.
    HalvexPortalPlugin* plugin { nullptr };

    HalvexPortalPluginTest()
    {
        d.world.GetLog().SetCapture(true);
        // Lower left, lower right and upper left corner: 2 wide, 1 high, with x from -1 to 1.
        config.wallsParams = { { 0, "W", -1, 0, 0, 1, 0, 0, -1, 1, 0 } };
        // Offset and width, then vertical offset and height, as fractions of the wall: x starts at
        // -1 + 0.5 x 2 = 0 and ends at 0 + 0.5 x 2 = 1.
        config.channelsParams = { Channel("W", 0.5f, 0.5f, 0.0f, 1.0f) };
        // Unusual values, so that a clone can be told from a camera made with defaults.
        templateCamera.fieldOfView = 42.0f;
        templateCamera.Owner().SetLayer(5);
    }

    // Uses the configuration as it stands at the call, so changes have to come first. A repeated
    // call sets plugin anew, and Eye and CameraOf then look at the latest set-up.
    HalvexPortalPlugin& Init()
    {
        plugin = &rig.Init(&templateCamera);
        return *plugin;
    }

    // Eyes lie in pairs with the left one first: channel n has its left eye at 2n and its right
    // eye at 2n + 1. An index past the end throws.
    HalvexPortalPrepareCamera& Eye(size_t i) { return *plugin->renderComponents.at(i); }
    Camera& CameraOf(size_t i) { return *Eye(i).GetComponent<Camera>(); }
};

}

TEST_F(HalvexPortalPluginTest, MakesTheCyclopAndTwoEyesPerChannelInOrder)
{
    // This wall runs from x -2 to 2 and its channel covers all of it, so its centre is 0 while the
    // first channel's is 0.5. The difference shows below which shift stays on the portal.
    config.wallsParams.push_back({ 0, "V", -2, 0, 1, 2, 0, 1, -2, 1, 1 });
    config.channelsParams.push_back(Channel("V", 0.0f, 1.0f, 0.0f, 1.0f));
    auto& p = Init();

    ASSERT_NE(p.GetCyclopObject(), nullptr) << "the cyclop exists";
    EXPECT_EQ(p.GetCyclopObject()->Name(), "HALVEX-Cyclop-0") << "the first cyclop of the world";
    EXPECT_EQ(p.GetCyclopObject()->Parent(), &portal) << "the cyclop hangs under the portal root";
    std::vector<std::string> names;
    for (auto& eye : p.renderComponents) {
        names.push_back(eye->Owner().Name());
        EXPECT_EQ(eye->Owner().Parent(), p.GetCyclopObject()) << "every eye hangs under the cyclop";
        EXPECT_FLOAT_EQ(eye->GetComponent<Camera>()->fieldOfView, 42.0f) << "every eye is a clone of the template";
        EXPECT_EQ(eye->Owner().Layer(), 5) << "the clone keeps the template's layer";
        EXPECT_EQ(eye->PortalOrigin.Get(), &portal) << "every eye measures in the portal's frame";
    }
    EXPECT_EQ(names, (std::vector<std::string> { "0-L", "0-R", "1-L", "1-R" })) << "left then right, channel by channel";
    EXPECT_EQ(p.GetCyclopLeftEyeObject(), &Eye(2).Owner()) << "the last channel's left eye";
    EXPECT_EQ(p.GetCyclopRightEyeObject(), &Eye(3).Owner()) << "the last channel's right eye";
    EXPECT_FALSE(templateCamera.IsEnabled()) << "the template is switched off";
    EXPECT_EQ(Eye(3).swapEyeKeyCode, 2) << "the second channel swaps its eyes with F2";
    EXPECT_TRUE(DisplayOutputs::Of(d.world).neverSleep) << "the screen stays awake";
    EXPECT_FALSE(DisplayOutputs::Of(d.world).cursorVisible) << "the cursor is hidden outside the editor";
    EXPECT_EQ(d.world.GetTime().targetFrameRate, 60) << "60 frames per second";

    // The first channel shows the right half of a 2 m wall: A' = (0, 0, 0),
    // B' = (1, 0, 0), C' = (0, 1, 0), centred on x = 0.5.
    EXPECT_EQ(Eye(0).A, Vec3(0, 0, 0)) << "the channel's lower-left corner";
    EXPECT_EQ(Eye(0).B, Vec3(1, 0, 0)) << "the channel's lower-right corner";
    EXPECT_EQ(Eye(0).C, Vec3(0, 1, 0)) << "the channel's upper-left corner";
    EXPECT_TRUE(d.world.GetLog().Contains("[HalvexPortalPlugin] : Setting wall shift to portal :Portal - 0.5")) << "the first channel's shift";
    EXPECT_FLOAT_EQ(portal.GetTransform().LocalPosition().x, 0.0f) << "the last channel's centre wins: the second wall is centred";

    // A second plugin in the same world has to carry on the numbering, or two cyclops would share
    // a name.
    auto& second = portal.AddComponent<HalvexPortalPlugin>();
    second.InitPortal(nullptr, &portal, &head, &config, nullptr);
    EXPECT_EQ(second.cyclopName, "HALVEX-Cyclop-1") << "cyclop names count up across plugins";
}

TEST_F(HalvexPortalPluginTest, TheWallShiftCentresTheChannel)
{
    Init();
    // The default channel runs from x 0 to 1, so its centre is 0.5.
    EXPECT_FLOAT_EQ(portal.GetTransform().LocalPosition().x, -0.5f) << "the portal moves to minus the channel's centre";
}

TEST_F(HalvexPortalPluginTest, CommandLineArgumentsWinOverTheConfiguration)
{
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* startDisplayLine;
        const char* rotationLine;
    };
    // The mixed-case keyword shows that case is ignored. In the last row one value is not a number
    // and the other is missing, and both fall back to the configured 3 and 90.
    const Case cases[] = {
        { "both given", { "player", "-portal-rotation", "180", "-Portal-Display", "2" }, "StartDisplay :2", "DisplayRotationOffset : 180" },
        { "none given", { "player" }, "StartDisplay :3", "DisplayRotationOffset : 90" },
        { "keywords without whole numbers", { "player", "-portal-rotation", "half", "-portal-display" }, "StartDisplay :3", "DisplayRotationOffset : 90" },
    };
    config.startDisplay = 3;
    config.displayRotationOffset = 90.0f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        d.world.GetLog().SetCapture(false);
        d.world.GetLog().SetCapture(true);
        // Init reads the arguments, so they have to be in place before it.
        CommandLine::Of(d.world).arguments = c.arguments;
        auto& p = Init();
        EXPECT_TRUE(d.world.GetLog().Contains(std::string("[HalvexPortalPlugin] : ") + c.startDisplayLine)) << "the start display in the log";
        EXPECT_TRUE(d.world.GetLog().Contains(std::string("[HalvexPortalPlugin] : ") + c.rotationLine)) << "the display rotation in the log";
        // Compared with the value shared in the world, so this asks that the two agree; the number
        // itself is checked through the log line above.
        EXPECT_EQ(p.cyclopObjectRotationOffset.z, HalvexPortalPlugin::SharedOf(d.world).defaultCyclopRotationOffset.z)
            << "the eyes take the display rotation out";
    }
    EXPECT_TRUE(d.world.GetLog().Contains("[HalvexPortalPlugin] : InterocularDistance :0.065")) << "the lens settings are logged";
    EXPECT_TRUE(d.world.GetLog().Contains("[HalvexPortalPlugin] : IsSideBySide :False")) << "flags are logged as False or True";
}

TEST_F(HalvexPortalPluginTest, OutputLayoutDecidesTheViewportsAndWhichEyesDraw)
{
    config.channelsParams = { Channel("W", 0.0f, 1.0f, 0.0f, 1.0f) };
    struct Case {
        bool sideBySide, anaglyph;
        ViewportRect left, right;
        bool rightDraws;
        StereoTargetEyeMask leftTarget;
    };
    // Side by side gives the left eye x 0 to 0.5 and the right eye 0.5 to 1. In the other layouts
    // both have the whole output, and without anaglyph the right camera is switched off so that it
    // cannot draw over the left.
    const Case cases[] = {
        { false, false, { 0, 0, 1, 1 }, { 0, 0, 1, 1 }, false, StereoTargetEyeMask::Left },
        { true, false, { 0, 0, 0.5f, 1 }, { 0.5f, 0, 0.5f, 1 }, true, StereoTargetEyeMask::Both },
        { false, true, { 0, 0, 1, 1 }, { 0, 0, 1, 1 }, true, StereoTargetEyeMask::Left },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "side by side " << c.sideBySide << ", anaglyph " << c.anaglyph);
        config.isSideBySide = c.sideBySide;
        config.isAnaglyph = c.anaglyph;
        // Init switches the template off, so it is switched on again to give every case the same
        // start.
        templateCamera.SetEnabled(true);
        Init();
        EXPECT_EQ(CameraOf(0).rect, c.left) << "the left eye's viewport";
        EXPECT_EQ(CameraOf(1).rect, c.right) << "the right eye's viewport";
        EXPECT_TRUE(CameraOf(0).IsEnabled()) << "the left eye always draws";
        EXPECT_EQ(CameraOf(1).IsEnabled(), c.rightDraws) << "the right eye draws only side by side or in anaglyph";
        EXPECT_EQ(CameraOf(0).stereoTargetEye, c.leftTarget) << "without side by side the left camera is the left eye only";
    }
}

TEST_F(HalvexPortalPluginTest, TheInterocularDistanceSpreadsTheEyesAndItsSignSwapsThem)
{
    // With 0.065 the "-L" eye is at -0.0325 and the "-R" eye at 0.0325. With -0.065 the positions
    // change places while names and indices stay.
    for (float distance : { 0.065f, -0.065f }) {
        SCOPED_TRACE(::testing::Message() << "distance " << distance);
        // Creates the optional settings, or replaces them with fresh ones, so nothing from the
        // first round carries over.
        config.portalConf.emplace();
        config.portalConf->InterocularDistance = distance;
        Init();
        EXPECT_FLOAT_EQ(Eye(0).GetTransform().LocalPosition().x, -distance / 2.0f) << "\"-L\" at minus half the distance";
        EXPECT_FLOAT_EQ(Eye(1).GetTransform().LocalPosition().x, distance / 2.0f) << "\"-R\" at plus half the distance";
        // The distance is already in the eyes' positions; a value left here would separate them a
        // second time.
        EXPECT_FLOAT_EQ(Eye(0).IOD, 0.0f) << "the eyes' own separation is cleared";
    }
}

TEST_F(HalvexPortalPluginTest, SplitScreenShiftsThePortalOntoThePlayersStripAndBack)
{
    config.wallsParams = { { 0, "W", -0.85f, 0.8f, 0, 0.85f, 0.8f, 0, -0.85f, 1.8f, 0 } };
    config.channelsParams = { Channel("W", 0.0f, 1.0f, 0.0f, 1.0f) };
    auto& p = Init();
    d.Step(); // the eyes start and capture their rectangles
    // After a quarter turn the portal's own x is no longer the world's x, so a shift along the
    // wrong axis would be noticed.
    portal.GetTransform().SetRotation(Math::Euler(0.0f, 90.0f, 0.0f));
    // Read after Init has placed the portal: this is the position that ending the split has to
    // bring back.
    const Vec3 before = portal.GetTransform().Position();

    // Two players halve the width of 1.7, so player 0 gets x -0.85 to 0. The centre of that strip
    // is -0.425, and the portal moves by +0.425 to bring it to the middle.
    p.SetSplitScreenMode(0, 2);
    EXPECT_TRUE(p.IsRunningSplitScreenMode()) << "split";
    EXPECT_NEAR(Eye(0).A.x, -0.85f, 1e-6f) << "player 0 takes the left strip";
    EXPECT_NEAR(Eye(1).B.x, 0.0f, 1e-6f) << "both eyes take it";
    EXPECT_TRUE(d.world.GetLog().Contains("Splitscreen offset:(-0.43, 0.00, 0.00)")) << "the offset is logged";
    const Vec3 moved = before + portal.GetTransform().Right() * 0.425f;
    EXPECT_NEAR(glm::distance(portal.GetTransform().Position(), moved), 0.0f, 1e-5f) << "the portal moves by +0.425 along its own x";

    // Asks for the other player's strip while the split is on. If this were accepted, A.x would
    // become 0 and the recorded state could be overwritten by the shifted one.
    p.SetSplitScreenMode(1, 2);
    EXPECT_NEAR(Eye(0).A.x, -0.85f, 1e-6f) << "a second split changes nothing";
    EXPECT_NEAR(glm::distance(portal.GetTransform().Position(), moved), 0.0f, 1e-5f) << "nor moves the portal";

    p.DisableSplitScreenMode();
    EXPECT_FALSE(p.IsRunningSplitScreenMode()) << "not split";
    EXPECT_NEAR(glm::distance(portal.GetTransform().Position(), before), 0.0f, 1e-5f) << "the recorded position is back";
    // Compared without a tolerance, which holds when the recorded corners themselves are put back.
    EXPECT_EQ(Eye(0).B, Vec3(0.85f, 0.8f, 0.0f)) << "the eyes' rectangles are back";
}

TEST_F(HalvexPortalPluginTest, TheCyclopFollowsTheHeadOnceTheHubIsFound)
{
    auto& p = Init();
    // The head moves away before there is a hub, so a cyclop that followed too early would leave
    // the portal's origin and fail the check below.
    head.GetTransform().SetPositionAndRotation({ 0.3f, 1.6f, -1.2f }, Math::Euler(0.0f, 20.0f, 0.0f));
    d.Step();
    EXPECT_EQ(p.GetCyclopObject()->GetTransform().Position(), portal.GetTransform().TransformPoint(Vec3(0.0f)))
        << "without the tracking hub the cyclop stays";

    // Added only after Init, so the plugin has to pick it up while the world steps.
    portal.AddComponent<Orvalis::HalvexPortalNetwork>();
    d.Step(2);
    EXPECT_NEAR(glm::distance(p.GetCyclopObject()->GetTransform().Position(), head.GetTransform().Position()), 0.0f, 1e-5f) << "at the head";
    // A quaternion and its negative are the same rotation, so the absolute value of the dot
    // product is compared with 1.
    EXPECT_NEAR(std::fabs(glm::dot(p.GetCyclopObject()->GetTransform().Rotation(), head.GetTransform().Rotation())), 1.0f, 1e-5f)
        << "turned as the head";

    p.dontUpdateCyclop = true;
    // This is about 1.64 from the head's last position. A cyclop that still followed would be at
    // distance 0, well under the limit of 0.5.
    head.GetTransform().SetPosition({ -1.0f, 1.0f, -2.0f });
    d.Step();
    EXPECT_GT(glm::distance(p.GetCyclopObject()->GetTransform().Position(), head.GetTransform().Position()), 0.5f) << "a frozen cyclop stays";

    // The freeze is lifted first, so that the next step needs the head and finds it missing.
    p.dontUpdateCyclop = false;
    p.headObject.Reset();
    d.Step();
    EXPECT_TRUE(d.world.GetLog().Contains("HalvexPortalPlugin : missing head object, add it in config script!")) << "a missing head is reported";
}

TEST_F(HalvexPortalPluginTest, QuittingEndsTheProcessAtOnceOutsideTheEditor)
{
    // The scripted service counts requests to end the process, so the test run survives them. It
    // is registered before Init so that the plugin meets it during set-up.
    auto quit = std::make_shared<ScriptedAppQuit>();
    d.world.SetService<AppQuit>(quit);
    for (bool editor : { false, true }) {
        SCOPED_TRACE(editor ? "editor" : "player");
        config.isEditor = editor;
        auto& p = Init();
        // Cleared just before quitting, so that only this round's quit is counted.
        quit->endProcessCount = 0;
        quit->Quit();
        EXPECT_EQ(quit->endProcessCount, editor ? 0 : 1) << "the process ends at once only outside the editor";
        // The player round comes first. Its plugin is disabled so that it cannot answer the editor
        // round's quit, where the count has to stay 0.
        p.SetEnabled(false);
    }
}

TEST_F(HalvexPortalPluginTest, SplitScreenPutsPlayerZerosStripWhereTheTurnedDisplayShowsIt)
{
    config.wallsParams = { { 0, "W", -0.85f, 0.8f, 0, 0.85f, 0.8f, 0, -0.85f, 1.8f, 0 } };
    config.channelsParams = { Channel("W", 0.0f, 1.0f, 0.0f, 1.0f) };
    struct Case {
        float rotation;
        ViewportRect player0;
    };
    // A quarter turn lays the wall's width along the output's height, so the split halves the
    // height and keeps the full width: y 0 to 0.5 at 90 degrees, 0.5 to 1 at -90.
    const Case cases[] = {
        { 0.0f, { 0.0f, 0.0f, 0.5f, 1.0f } },
        { 180.0f, { 0.5f, 0.0f, 0.5f, 1.0f } }, // upside down: on the right
        { 90.0f, { 0.0f, 0.0f, 1.0f, 0.5f } }, // at the bottom
        { -90.0f, { 0.0f, 0.5f, 1.0f, 0.5f } }, // at the top
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "display rotation " << c.rotation);
        // The rotation takes effect through Init, so each case needs its own set-up.
        config.displayRotationOffset = c.rotation;
        auto& p = Init();
        d.Step(); // the eyes capture their viewports
        p.SetSplitScreenMode(0, 2);
        // The output is not side by side here, so both eyes take the same strip, even though the
        // right camera is switched off.
        for (size_t i : { 0u, 1u }) {
            EXPECT_EQ(CameraOf(i).rect, c.player0) << Eye(i).Owner().Name() << " shows player 0's strip";
        }
        p.DisableSplitScreenMode();
        EXPECT_EQ(CameraOf(0).rect, (ViewportRect { 0, 0, 1, 1 })) << "the whole output is back";
        // Keeps this case's plugin from acting on the world while the next case steps it.
        p.SetEnabled(false);
    }
}
