/*
 * Drives the hub on a scene object with no client: it hands tracker sets in and reads back the
 * current and previous ones, asks for the fixed standing body at chosen offsets, and calls the
 * sending methods. Test sets mark their body with a head x value, so reading that value later
 * tells which set is seen and whether it was altered through the caller's pointers.
 */
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

using Orvalis::BodyDataInfo;
using Orvalis::HalvexPortalNetwork;
using Orvalis::SkeletonData;
using Orvalis::SystemData;
using Orvalis::SystemsMap;

struct HalvexPortalNetworkTest : ::testing::Test {
    engine::TestDriver d;
    HalvexPortalNetwork& hub { d.world.CreateObject("Portal").AddComponent<HalvexPortalNetwork>() };

    // Builds a map with one system that holds one body. Each call allocates new objects, so two
    // results never share a body.
    static SystemsMap OneBody(int system, float headX)
    {
        auto s = std::make_shared<SystemData>();
        auto b = std::make_shared<BodyDataInfo>();
        b->bodyData->head->position.x = headX;
        s->bodies.push_back(b);
        return { { system, s } };
    }
    static float HeadX(const SystemsMap& m, int system) { return m.at(system)->bodies.at(0)->bodyData->head->position.x; }
};

}

TEST_F(HalvexPortalNetworkTest, EachSetBecomesTheCurrentOneAndTheLastOneThePrevious)
{
    // Readers may dereference both sets before the first SetTrackersInfo, because the hub starts
    // with empty sets and not with null pointers.
    EXPECT_TRUE(hub.trackersInfo && hub.trackersInfo->empty()) << "the current set exists, empty, before any step";
    EXPECT_TRUE(hub.prevBodyInfo && hub.prevBodyInfo->empty()) << "so does the previous one";

    SystemsMap a = OneBody(0, 0.1f);
    SystemsMap b = OneBody(1, 0.2f);
    hub.SetTrackersInfo(a);
    hub.SetTrackersInfo(b);
    ASSERT_EQ(hub.trackersInfo->count(1), 1u) << "the current set is the second one";
    ASSERT_EQ(hub.prevBodyInfo->count(0), 1u) << "the previous set is the first one";

    // The caller reuses its maps; the hub's sets keep what they were given.
    std::const_pointer_cast<SystemData>(a.at(0))->bodies.clear();
    // Two kinds of change are tried. Above, the first map's shared body list is emptied in place,
    // which a hub that copied only the pointers would not survive; here the second map's pointer
    // is replaced.
    b.at(1) = OneBody(1, 0.9f).at(1);
    EXPECT_FLOAT_EQ(HeadX(*hub.prevBodyInfo, 0), 0.1f) << "changing the first map changes no set of the hub";
    EXPECT_FLOAT_EQ(HeadX(*hub.trackersInfo, 1), 0.2f) << "changing the second map changes no set of the hub";
    EXPECT_NE(hub.trackersInfo->at(1).get(), b.at(1).get()) << "the hub holds its own copy";

    // When the empty map arrives, system 1 moves on to the previous set while held still shows it.
    // The hub therefore has to swap in a new set and must not clear the old one in place.
    auto held = hub.trackersInfo;
    hub.SetTrackersInfo({});
    EXPECT_TRUE(hub.trackersInfo->empty()) << "an empty map empties the current set";
    EXPECT_EQ(hub.prevBodyInfo->count(1), 1u) << "and the previous set keeps the last one";
    EXPECT_EQ(held->count(1), 1u) << "a reader holding the old set still sees it whole";
}

TEST_F(HalvexPortalNetworkTest, TheStandingBodyIsPlacedFromTheOffset)
{
    // The clock stands still, so the body's date can be compared for exact equality.
    d.clock().SetFake(std::chrono::system_clock::time_point { std::chrono::hours(1000) });
    const auto zero = hub.GetStdBody({ 0, 0, 0 }, 3);
    const SkeletonData& s = *zero->bodyData;
    EXPECT_EQ(zero->sensorId, 3) << "the body carries the sensor asked for";
    EXPECT_EQ(s.userId, 0) << "the standing body is user 0";
    EXPECT_EQ(zero->lastUpdate, d.clock().Now()) << "the standing body is dated now";
    struct Joint {
        const char* name;
        glm::vec3 at, expected;
    };
    const Joint atOrigin[] {
        { "head", s.head->position, { 0, 1.7f, -1.7f } },
        { "neck", s.neck->position, { 0, 1.55f, -1.7f } },
        { "left hand", s.leftHand->position, { -0.4f, 1.2f, -1.7f } },
        { "right wrist", s.rightWrist->position, { 0.3f, 1.2f, -1.7f } },
        { "left hand tip", s.leftHandTip->position, { -0.43f, 1.23f, -1.67f } },
        { "left hip", s.leftLegHip->position, { -0.25f, 0.8f, -1.7f } },
        { "right foot", s.rightLegFoot->position, { 0.25f, 0.0f, -1.7f } },
    };
    // The offset's x is added once, so the right foot goes from 0.25 to 0.75. Its z of -1 moves
    // the head from -1.7 to -2.7, but the hip and foot to -3.7, which is twice the offset.
    const auto shifted = hub.GetStdBody({ 0.5f, 0, -1 }, 0);
    const SkeletonData& t = *shifted->bodyData;
    const Joint moved[] {
        { "shifted head", t.head->position, { 0.5f, 1.7f, -2.7f } },
        { "shifted left elbow", t.leftElbow->position, { 0.2f, 1.4f, -2.7f } },
        { "shifted left hip, a metre behind the head", t.leftLegHip->position, { 0.25f, 0.8f, -3.7f } },
        { "shifted right foot", t.rightLegFoot->position, { 0.75f, 0.0f, -3.7f } },
    };
    std::vector<Joint> all(std::begin(atOrigin), std::end(atOrigin));
    all.insert(all.end(), std::begin(moved), std::end(moved));
    for (const Joint& j : all) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(j.at[k], j.expected[k], 1e-5f) << j.name << " is placed on axis " << k;
        }
    }
    EXPECT_EQ(s.head->confidence + s.rightLegFoot->confidence, 0.0f) << "the standing body has no confidence";
}

TEST_F(HalvexPortalNetworkTest, WithoutAClientForwardersDoNothingAndAnotherSourceConnects)
{
    hub.SendGameState(Orvalis::Network::NetworkData::AppState::CONNECTED);
    hub.SendTickets(1, 2);
    hub.SendWebPOSTData("a.php", "{}");
    bool called = false;
    hub.SubscribeToCoinsEvents([&](int, int) { called = true; });
    // The set is given before the step, so a step that replaced it with nothing would be noticed.
    hub.SetTrackersInfo(OneBody(0, 0.1f));
    d.Step();
    EXPECT_FALSE(called) << "no subscription is kept without a client";
    EXPECT_EQ(hub.trackersInfo->count(0), 1u) << "the physics step without a client leaves the set alone";
    EXPECT_FALSE(hub.IsConnected()) << "without a client and another source the hub is not connected";
    hub.SetAsExternalDataSource();
    EXPECT_TRUE(hub.IsConnected()) << "another source makes it connected";
}
