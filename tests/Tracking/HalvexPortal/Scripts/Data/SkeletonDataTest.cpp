/*
 * Pins down who owns what when skeleton records are copied, searched and converted. A copied
 * skeleton shares its joints with the source through shared pointers while its plain fields are
 * separate, whereas a copied SystemData gets new bodies and new skeletons. Two SkeletonData types
 * are covered side by side, one with glm vectors and one with float arrays, and both must read the
 * same network record alike.
 */
#include "Tracking/HalvexPortal/Scripts/Data/SkeletonData.h"

#include "Tracking/HalvexPortal/Scripts/Network/NetworkData.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using Orvalis::BodyDataInfo;
using Orvalis::SkeletonData;
using Orvalis::SystemData;

// Sets just the two ids that the search compares. It writes through bodyData without a check, so a
// new BodyDataInfo must already own a skeleton.
std::shared_ptr<BodyDataInfo> Body(int sensor, int user)
{
    auto b = std::make_shared<BodyDataInfo>();
    b->sensorId = sensor;
    b->bodyData->userId = user;
    return b;
}

}

TEST(SkeletonDataTest, ADefaultSkeletonHasTwentyFiveDistinctZeroJoints)
{
    SkeletonData s;
    const std::shared_ptr<Orvalis::SkeletonJoint> joints[] { s.head, s.rightHand, s.rightHandTip, s.rightWrist, s.rightThumb,
        s.leftHand, s.leftHandTip, s.leftWrist, s.leftThumb, s.leftElbow, s.rightElbow, s.spineShoulder, s.rightShoulder,
        s.leftShoulder, s.torso, s.neck, s.spineBase, s.leftLegHip, s.leftLegKnee, s.leftLegAnkle, s.leftLegFoot,
        s.rightLegHip, s.rightLegKnee, s.rightLegAnkle, s.rightLegFoot };
    // Raw addresses go into the set, so two members pointing at one joint would leave fewer than
    // 25 entries even though all joints look equal by value.
    std::set<const Orvalis::SkeletonJoint*> distinct;
    for (const auto& j : joints) {
        ASSERT_TRUE(j) << "every joint exists";
        distinct.insert(j.get());
        EXPECT_EQ(j->position, glm::vec3(0.0f)) << "a new joint is at the origin";
        EXPECT_EQ(j->confidence, 0.0f) << "a new joint has no confidence";
    }
    EXPECT_EQ(distinct.size(), 25u) << "the 25 joints are distinct objects";
    EXPECT_EQ(s.userId, 0) << "a new skeleton has user 0";
}

TEST(SkeletonDataTest, ACopySharesItsSourcesJointsButNotItsIds)
{
    SkeletonData source;
    source.userId = 4;
    SkeletonData copy(source);
    // This writes through the pointer that both skeletons hold, while the two assignments below
    // change the copy's own fields.
    copy.head->position = { 0.1f, 1.6f, -2.0f };
    copy.userId = 9;
    copy.headInTrackerRef = { 1, 2, 3 };
    EXPECT_EQ(source.head->position, glm::vec3(0.1f, 1.6f, -2.0f)) << "moving a copy's head moves the source's";
    EXPECT_EQ(source.userId, 4) << "the copy's user id is its own";
    EXPECT_EQ(source.headInTrackerRef, glm::vec3(0.0f)) << "the copy's head-in-tracker position is its own";

    Orvalis::Tracking::SkeletonData twin;
    Orvalis::Tracking::SkeletonData twinCopy(twin);
    // This family stores positions as arrays, so single axes are written here; the sharing rule is
    // the same as for the glm family.
    twinCopy.headInTrackerRef[0] = 5.0f;
    twinCopy.leftHand->position[1] = 1.2f;
    EXPECT_EQ(twin.headInTrackerRef[0], 0.0f) << "the twin copy has its own head array";
    EXPECT_EQ(twin.leftHand->position[1], 1.2f) << "the twin copy shares its source's joints";
}

TEST(SkeletonDataTest, ASystemCopyHoldsNewBodiesInTheSameOrder)
{
    SystemData source;
    // The sensors are deliberately out of order (2, 1, 2), so a copy sorted by sensor would fail
    // the comparison by index below.
    source.bodies = { Body(2, 4), Body(1, 5), Body(2, 5) };
    SystemData copy(source);
    ASSERT_EQ(copy.bodies.size(), 3u) << "every body is copied";
    for (size_t i = 0; i < 3; ++i) {
        // Comparing the shared pointers compares addresses, so equal contents in two separate
        // records still count as different.
        EXPECT_NE(copy.bodies[i], source.bodies[i]) << "each copied body is a new record";
        EXPECT_NE(copy.bodies[i]->bodyData, source.bodies[i]->bodyData) << "with a new skeleton";
        EXPECT_EQ(copy.bodies[i]->sensorId, source.bodies[i]->sensorId) << "in the source's order, same sensor";
        EXPECT_EQ(copy.bodies[i]->lastUpdate, source.bodies[i]->lastUpdate) << "and the same time";
    }
    copy.bodies.pop_back();
    EXPECT_EQ(source.bodies.size(), 3u) << "the copy's list is its own";
}

TEST(SkeletonDataTest, IsBodyExistsFindsTheFirstBodyOfThatUserAndSensor)
{
    SystemData system;
    system.bodies = { Body(2, 4), Body(1, 5), Body(2, 5) };
    struct Case {
        int body, sensor, expected;
        const char* what;
    };
    // The result is an index into bodies, or -1. For user 5 on sensor 2, index 0 has the sensor
    // but user 4, index 1 has the user but sensor 1, and index 2 matches both, so the answer is 2.
    for (const Case& c : { Case { 5, 2, 2, "user and sensor must both match" }, Case { 5, -1, -1, "sensor -1 matches nothing" },
             Case { 4, 2, 0, "the first body" }, Case { 7, 1, -1, "no body of that user" } }) {
        EXPECT_EQ(system.IsBodyExists(c.body, c.sensor), c.expected) << c.what;
    }
    EXPECT_EQ(SystemData {}.IsBodyExists(0, 0), -1) << "an empty list holds nothing";
}

TEST(SkeletonDataTest, BothFamiliesConvertTheNetworkRecordAsItIs)
{
    Orvalis::Network::NetworkData::BodyTrackerData record;
    record.bodyData.bodyId = 12;
    // The first three numbers become the joint's position and the fourth its confidence, as the
    // checks below read them back.
    record.bodyData.Head = { 0.1f, 1.6f, -2.0f, 1.0f };
    record.bodyData.RightLegFoot = { 0.2f, 0.0f, -2.1f, 0.5f };
    record.headInTrackerRefZ = 3.0f;
    const SkeletonData s = SkeletonData::ConvertNetworkDataToSkeleton(record);
    EXPECT_EQ(s.userId, 12) << "the user id is the record's body id";
    EXPECT_EQ(s.head->position, glm::vec3(0.1f, 1.6f, -2.0f)) << "the head with no axis or unit change";
    EXPECT_EQ(s.head->confidence, 1.0f) << "the head's confidence";
    EXPECT_EQ(s.rightLegFoot->confidence, 0.5f) << "the last joint is read too";
    EXPECT_EQ(s.headInTrackerRef.z, 3.0f) << "the head as the sensor saw it";

    const auto t = Orvalis::Tracking::SkeletonData::ConvertNetworkDataToSkeleton(record);
    EXPECT_EQ(t.userId, 12) << "the twin takes the body id";
    EXPECT_EQ(t.head->position, (std::array<float, 3> { 0.1f, 1.6f, -2.0f })) << "the twin's head array";
    EXPECT_EQ(t.rightLegFoot->position[2], -2.1f) << "the twin's last joint";
    EXPECT_EQ(record.ConvertNetworkDataToSkeleton().head->position, t.head->position) << "the record converts itself the same way";
}
