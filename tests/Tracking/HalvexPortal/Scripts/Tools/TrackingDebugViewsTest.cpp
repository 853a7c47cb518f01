/*
 * Checks two debugging aids: a text view of the tracked bodies and a bone stretched between two
 * joints. The view reads the hub on the portal object it points to, so the text tests fill the hub
 * and ask for the text directly, while the key test steps frames to let the key act. The bone test
 * moves the bone's ends and steps once after each change, since the bone is placed during the
 * frame.
 */
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"
#include "Tracking/HalvexPortal/Scripts/Tools/DisplayKinect.h"
#include "Tracking/HalvexPortal/Scripts/Tools/JoinTargetObject.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

using Orvalis::DisplayKinect;

struct DisplayKinectTest : ::testing::Test {
    engine::TestDriver d;
    engine::SceneObject& portal { d.world.CreateObject("Portal") };
    Orvalis::HalvexPortalNetwork& hub { portal.AddComponent<Orvalis::HalvexPortalNetwork>() };
    DisplayKinect& view { d.world.CreateObject("Debug").AddComponent<DisplayKinect>() };

    // The view reaches the hub through this object, so the hub has to be a component of the same
    // portal.
    DisplayKinectTest() { view.portal = &portal; }
};

}

TEST_F(DisplayKinectTest, TheViewListsEachSystemsBodies)
{
    EXPECT_EQ(view.Text(), "Number of Systems :0\n") << "an empty hub shows only the number of systems";
    auto system = std::make_shared<Orvalis::SystemData>();
    auto body = std::make_shared<Orvalis::BodyDataInfo>();
    body->bodyData->userId = 7;
    // Coordinates are printed with two decimals, so 1.7 reads 1.70.
    body->bodyData->head->position = { 0.0f, 1.7f, -1.7f };
    body->bodyData->leftHand->position = { -0.4f, 1.2f, -1.7f };
    system->bodies.push_back(body);
    hub.SetTrackersInfo({ { 0, system } });
    // The whole text is compared, so an extra line for a joint not set here would fail the test.
    EXPECT_EQ(view.Text(),
        "Number of Systems :1\nNumber of Players :1\nPlayer 7\nHead=(0.00, 1.70, -1.70)\nLeftHand=(-0.40, 1.20, -1.70)\n")
        << "five lines: systems, players, the player, its head and left hand";
}

TEST_F(DisplayKinectTest, TheKeyTogglesTheView)
{
    d.Step();
    EXPECT_FALSE(view.displayKinect) << "the view starts hidden";
    // One press is followed by one frame, so the flag changes once for each press.
    d.PressKey(view.displayKey);
    d.Step();
    EXPECT_TRUE(view.displayKinect) << "the key shows it";
    d.PressKey(view.displayKey);
    d.Step();
    EXPECT_FALSE(view.displayKinect) << "and hides it again";
}

TEST(OrvalisJoinTargetObjectTest, TheBoneSpansItsTwoJoints)
{
    engine::TestDriver d;
    auto& source = d.world.CreateObject("Source");
    auto& target = d.world.CreateObject("Target");
    auto& bone = d.world.CreateObject("Bone").AddComponent<Orvalis::JoinTargetObject>();
    bone.source = &source;
    bone.target = &target;
    auto& t = bone.Owner().GetTransform();

    target.GetTransform().SetPosition({ 0, 2, 0 });
    d.Step();
    EXPECT_NEAR(glm::distance(t.Position(), glm::vec3(0, 1, 0)), 0.0f, 1e-5f) << "the bone sits in the middle";
    EXPECT_NEAR(glm::distance(t.LocalScale(), glm::vec3(0.04f, 1, 0.04f)), 0.0f, 1e-5f) << "and reaches half the span each way";
    EXPECT_NEAR(glm::distance(t.Up(), glm::vec3(0, 1, 0)), 0.0f, 1e-5f) << "its up axis runs along the span";

    // The span is 5 long, since 3, 0, 4 has length 5; divided by it the direction is (0.6, 0,
    // 0.8), and the middle is (1.5, 0, 2).
    target.GetTransform().SetPosition({ 3, 0, 4 });
    d.Step();
    EXPECT_NEAR(glm::distance(t.Position(), glm::vec3(1.5f, 0, 2)), 0.0f, 1e-5f) << "a slanted span: the middle";
    EXPECT_NEAR(glm::distance(t.Up(), glm::vec3(0.6f, 0, 0.8f)), 0.0f, 1e-5f) << "a slanted span: along it";

    // A span of no length has no direction to turn to, so the earlier slanted turn is saved to
    // compare with.
    const glm::quat turned = t.Rotation();
    target.GetTransform().SetPosition({ 0, 0, 0 });
    d.Step();
    EXPECT_FLOAT_EQ(t.LocalScale().y, 0.0f) << "joints at one point: no length";
    EXPECT_NEAR(glm::distance(t.Position(), glm::vec3(0.0f)), 0.0f, 1e-5f) << "the bone sits at the source";
    EXPECT_NEAR(std::abs(glm::dot(t.Rotation(), turned)), 1.0f, 1e-5f) << "and keeps its turn";

    bone.target = nullptr;
    // The source moves away so that a bone still following it would leave the origin.
    source.GetTransform().SetPosition({ 5, 5, 5 });
    d.Step();
    EXPECT_NEAR(glm::distance(t.Position(), glm::vec3(0.0f)), 0.0f, 1e-5f) << "without a target the bone does not change";
}
