/*
 * Drives the scrolling component one simulated frame at a time and compares the environment's
 * depth, its speed and its event count with expected values. The fixture builds an environment
 * with two child markers and a portal, then wires them into the component before the first step,
 * because that step takes the markers' depths. ScrollFrom sets a depth and a speed, runs one frame
 * and hands back the resulting position. The speed controls are tested without stepping, by
 * calling them directly and reading the speed and the counter.
 */
#include "Tracking/HalvexPortal/Scripts/Tools/EnvScrolling.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Orvalis::EnvScrolling;

// An environment at the origin whose starting marker is 5 units behind it
// and whose respawn marker is 40 ahead, scrolling past a portal at the
// origin: it loops between z 5 and z -40.
struct EnvScrollingTest : ::testing::Test {
    engine::TestDriver d;
    engine::SceneObject& env { d.world.CreateObject("Environment") };
    engine::SceneObject& start { env.CreateChild("Start") };
    engine::SceneObject& respawn { env.CreateChild("Respawn") };
    engine::SceneObject& portal { d.world.CreateObject("Portal") };
    EnvScrolling& scrolling { env.AddComponent<EnvScrolling>() };
    int speedChanges { 0 };

    EnvScrollingTest()
    {
        // The markers are children of the environment, so these local depths equal world depths
        // just while it stands at the origin.
        start.GetTransform().SetLocalPosition({ 0.0f, 0.0f, -5.0f });
        respawn.GetTransform().SetLocalPosition({ 0.0f, 0.0f, 40.0f });
        scrolling.startingPoint = start;
        scrolling.respawnPoint = respawn;
        scrolling.portal = portal;
        // Counts the raised events; the listener captures the fixture, which also owns the world
        // the component lives in.
        scrolling.onSpeedChange.Add([this] { ++speedChanges; });
    }

    // One frame of scrolling from `z` at `speed`.
    engine::Vec3 ScrollFrom(float z, float speed)
    {
        // Depth and speed are both set anew, so a case does not depend on where the one before it
        // left the environment.
        env.GetTransform().SetPosition({ 0.0f, 0.0f, z });
        scrolling.speedEnvScrolling = speed;
        d.Step();
        return env.GetTransform().Position();
    }
};

TEST_F(EnvScrollingTest, TheEnvironmentScrollsTowardsTheViewerAndLoopsBetweenItsMarkers)
{
    // This step comes before the environment is moved, so the depths taken are those of the
    // markers around an environment at the origin.
    d.Step();
    ASSERT_FLOAT_EQ(scrolling.startingZ, -5.0f) << "the starting marker's depth is taken at start";
    ASSERT_FLOAT_EQ(scrolling.respawnZ, 40.0f) << "the respawn marker's depth is taken at start";
    scrolling.SetOffset(1.5f);
    struct Case {
        const char* name;
        float z, speed, expectedZ;
    };
    // At 10 units a second a frame covers 0.2 units. From -39.9 the environment reaches -40.1,
    // past -40, and is put at exactly 5; from 4.9 backwards it reaches 5.1, past 5, and is put at
    // -40. The overshoot of 0.1 is dropped both times.
    const Case cases[] = {
        { "forwards at 10 units a second, one 0.02 s frame", 0.0f, 10.0f, -0.2f },
        { "backwards", 0.0f, -10.0f, 0.2f },
        { "the respawn marker passes behind the portal", -39.9f, 10.0f, 5.0f },
        { "backwards, the starting marker passes in front of the portal", 4.9f, -10.0f, -40.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Vec3 p = ScrollFrom(c.z, c.speed);
        EXPECT_NEAR(p.z, c.expectedZ, 1e-4f) << "the environment's depth after the frame";
        EXPECT_FLOAT_EQ(p.x, -1.5f) << "the environment sits at the negated horizontal offset";
    }
    EXPECT_FLOAT_EQ(scrolling.maxSpeedReached, 10.0f) << "the highest speed scrolled at is kept";
}

TEST_F(EnvScrollingTest, WithoutItsMarkersItScrollsWithoutLooping)
{
    d.world.GetLog().SetCapture(true);
    // The marker is taken away before the first step, so the component starts without it.
    scrolling.respawnPoint.Reset();
    d.Step();
    EXPECT_TRUE(d.world.GetLog().Contains("[EnvScrolling] Environment lacks its starting point, respawn point or portal")) << "the missing marker is reported";
    // The same depth and speed loop back to 5 when the markers are set; here the 0.2 units are
    // simply added.
    EXPECT_NEAR(ScrollFrom(-39.9f, 10.0f).z, -40.1f, 1e-4f) << "the environment keeps scrolling past the end";
}

TEST_F(EnvScrollingTest, TheSpeedControlsStayWithinTheMaximumAndRaiseTheirEvent)
{
    using Action = std::function<void(EnvScrolling&)>;
    struct Case {
        const char* name;
        float speed;
        Action action;
        float expected;
        int events;
    };
    // A step is 1 unit and is cut at the limits: 29.5 becomes 30, not 30.5, and still raises the
    // event, while a step at the limit raises none. Play raises it even when the speed stays at 5.
    // SetSpeed clamps as well but raises no event.
    const Case cases[] = {
        { "faster at the maximum", 30.0f, &EnvScrolling::FasterSpeed, 30.0f, 0 },
        { "faster just below the maximum", 29.5f, &EnvScrolling::FasterSpeed, 30.0f, 1 },
        { "faster", 3.0f, &EnvScrolling::FasterSpeed, 4.0f, 1 },
        { "slower just above the minimum", -29.5f, &EnvScrolling::SlowerSpeed, -30.0f, 1 },
        { "slower at the minimum", -30.0f, &EnvScrolling::SlowerSpeed, -30.0f, 0 },
        { "stop", 12.0f, &EnvScrolling::StopSpeed, 0.0f, 1 },
        { "play when stopped", 0.0f, &EnvScrolling::PlaySpeed, 1.0f, 1 },
        { "play when moving", 5.0f, &EnvScrolling::PlaySpeed, 5.0f, 1 },
        { "reverse", 7.0f, &EnvScrolling::ReverseSpeed, -7.0f, 1 },
        { "set above the maximum", 0.0f, [](EnvScrolling& s) { s.SetSpeed(45.0f); }, 30.0f, 0 },
        { "set below the minimum", 0.0f, [](EnvScrolling& s) { s.SetSpeed(-45.0f); }, -30.0f, 0 },
        { "set within", 0.0f, [](EnvScrolling& s) { s.SetSpeed(-12.5f); }, -12.5f, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scrolling.speedEnvScrolling = c.speed;
        speedChanges = 0;
        c.action(scrolling);
        EXPECT_FLOAT_EQ(scrolling.speedEnvScrolling, c.expected) << "the speed after the control";
        EXPECT_EQ(speedChanges, c.events) << "how often the speed-change event is raised";
    }
    // The reverse case in the table has already used the flag, so it is set to a known value
    // before the three reversals.
    scrolling.isSpeedReversed = false;
    scrolling.ReverseSpeed();
    scrolling.ReverseSpeed();
    scrolling.ReverseSpeed();
    EXPECT_TRUE(scrolling.isSpeedReversed) << "an odd number of reversals leaves the scrolling reversed";
}

}
