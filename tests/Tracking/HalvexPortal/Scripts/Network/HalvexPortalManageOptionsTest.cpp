/*
 * Checks what the options component reports in three stages: with no hub, with a hub that has no
 * client, and with a hub marked as fed by another source. The hub's option fields are written
 * directly, so the reads show when the component masks them and when it passes them on. The stages
 * build on one another and must run in this order.
 */
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalManageOptions.h"

#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

using Orvalis::HalvexPortalManageOptions;
using Orvalis::HalvexPortalNetwork;

struct HalvexPortalManageOptionsTest : ::testing::Test {
    engine::TestDriver d;
    engine::SceneObject& portal { d.world.CreateObject("Portal") };
    HalvexPortalManageOptions& options { portal.AddComponent<HalvexPortalManageOptions>() };
};

}

TEST_F(HalvexPortalManageOptionsTest, WithoutAClientTheAppIsNotConnected)
{
    EXPECT_FALSE(options.IsAppConnected()) << "without a hub the app is not connected";
    EXPECT_EQ(options.CurrentOption(), 0) << "without a hub there is no option";
    // Called before Init, so it has to return normally with no hub to answer.
    options.AcknowledgeOption();

    auto& hub = portal.AddComponent<HalvexPortalNetwork>();
    options.Init(&hub);
    // Non-zero values make sure that the zeros read below come from the connection check and not
    // from fields nobody has set.
    hub.currentOption = 3;
    hub.currentOptionValue = 0.5;
    d.Step();
    EXPECT_FALSE(hub.IsConnected()) << "a hub without a client answers not connected";
    EXPECT_FALSE(options.IsAppConnected()) << "so does the options reader";
    EXPECT_EQ(options.CurrentOption(), 0) << "an option reads as none while not connected";
    EXPECT_EQ(options.CurrentOptionValue(), 0.0) << "its value reads as 0 while not connected";
    EXPECT_TRUE(hub.trackersInfo && hub.trackersInfo->empty()) << "the hub's set exists and is empty";

    hub.SetAsExternalDataSource();
    d.Step();
    EXPECT_TRUE(options.IsAppConnected()) << "another data source counts as connected";
    EXPECT_EQ(options.CurrentOption(), 3) << "the hub's option is read while connected";
    EXPECT_EQ(hub.currentOption, 3) << "the physics step without a client changes nothing";
}
