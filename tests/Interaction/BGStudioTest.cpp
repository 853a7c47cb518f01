/*
 * Moves a content root and checks, one world step at a time, how a backdrop copies its height and
 * scale. The fixture builds the backdrop with its component and a bare root; WithAppManager then
 * links that root to the application state, through which the component reaches it. A test sets
 * the follow flags and the root's transform, steps, and reads the backdrop's transform back. The
 * other case leaves out first the application state, then its root.
 */
#include "AppManagement/AppManager.h"
#include "Interaction/BGStudio.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

using namespace engine;

struct BGStudioTest : ::testing::Test {
    TestDriver d;
    SceneObject& backdrop { d.world.CreateObject("Backdrop") };
    SceneObject& root { d.world.CreateObject("Root") };
    BGStudio* studio { &backdrop.AddComponent<BGStudio>() };

    BGStudioTest() { backdrop.GetTransform().SetPosition({ 3.0f, 0.0f, 4.0f }); }

    // Kept out of the constructor because one test needs a frame with no AppManager in the world.
    void WithAppManager()
    {
        auto& app = d.world.CreateObject("AppManager").AddComponent<AppManager>();
        app.root = &root;
    }
};

}

TEST_F(BGStudioTest, BackdropFollowsTheRootsHeightAndScaleButNotBelowMinimum)
{
    WithAppManager();
    struct Case {
        bool followY;
        bool followScale;
        float rootScale;
        float rootY;
        float expectedScale;
        float expectedY;
    };
    const Case cases[] = {
        { true, true, 0.1f, 1.5f, 0.3f, 1.5f },
        { true, true, 0.3f, -0.2f, 0.3f, -0.2f },
        { true, true, 2.0f, 0.5f, 2.0f, 0.5f },
        { false, true, 0.5f, 0.7f, 0.5f, 0.0f },
        { true, false, 4.0f, 0.7f, 1.0f, 0.7f },
        { false, false, 4.0f, 0.7f, 1.0f, 0.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "followY " << c.followY << ", followScale " << c.followScale << ", root scale "
                                        << c.rootScale << ", root height " << c.rootY);
        // Height 0 and scale 1 are what the rows with a flag off expect, so a value left from the
        // row before would fail them.
        backdrop.GetTransform().SetPosition({ 3.0f, 0.0f, 4.0f });
        backdrop.GetTransform().SetLocalScale(Vec3 { 1.0f });
        studio->followY = c.followY;
        studio->followScale = c.followScale;
        // The 9s show that only x is read: x 0.1 must give 0.3 on all three axes, and x 2 must
        // give 2.
        root.GetTransform().SetLocalScale({ c.rootScale, 9.0f, 9.0f });
        root.GetTransform().SetPosition({ -1.0f, c.rootY, 2.0f });
        d.Step();
        Vec3 p = backdrop.GetTransform().Position();
        EXPECT_FLOAT_EQ(p.y, c.expectedY) << "the backdrop's height";
        EXPECT_FLOAT_EQ(p.x, 3.0f) << "its x is its own";
        EXPECT_FLOAT_EQ(p.z, 4.0f) << "its z is its own";
        EXPECT_EQ(backdrop.GetTransform().LocalScale(), Vec3 { c.expectedScale }) << "uniform scale from the root's x scale, at least 0.3";
    }
}

TEST_F(BGStudioTest, WithoutStateOrRootTheBackdropStays)
{
    studio->followY = true;
    studio->followScale = true;
    root.GetTransform().SetPosition({ 0.0f, 2.0f, 0.0f });
    d.Step();
    EXPECT_EQ(backdrop.GetTransform().Position().y, 0.0f) << "without the application state nothing moves";

    // This application state has no root set, unlike the one WithAppManager makes.
    d.world.CreateObject("AppManager").AddComponent<AppManager>();
    d.Step();
    EXPECT_EQ(backdrop.GetTransform().LocalScale(), Vec3 { 1.0f }) << "without a content root nothing is scaled";
    EXPECT_EQ(backdrop.GetTransform().Position().y, 0.0f) << "nor raised";
}
