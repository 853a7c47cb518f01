/*
 * Checks the script commands that steer the simulated AR device, in process and without the player
 * binary. Each case builds a world with an AR session, plays a short script to its end at 60 steps
 * a second, then reads the device's pose or the floor it found.
 */
#include "ScriptRunner.h"

#include "engine/ar/ARDevice.h"
#include "engine/ar/ARPlaneManager.h"
#include "engine/ar/ARSession.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

// Runs a script's AR device commands in process on a test world with a
// running AR session, frame by frame as the player does.
struct DeviceRun {
    engine::TestDriver d { 1.0f / 60.0f };
    // Set before the script is parsed, so it can be read even after a parse failure. It belongs to
    // the world in `d` and must not be used after this struct is gone.
    engine::ARDevice* device { nullptr };

    // Plays the whole script during construction, so the tests only read the outcome. It uses
    // EXPECT with an early return because gtest's ASSERT macros cannot be used in a constructor.
    explicit DeviceRun(const std::string& script)
    {
        auto& rig = d.world.CreateObject("AR Origin");
        rig.AddComponent<engine::ARSession>();
        rig.AddComponent<engine::ARPlaneManager>();
        device = &engine::ARDevice::Of(d.world);
        std::string error;
        auto commands = ParseScript(script, error);
        EXPECT_TRUE(commands) << "the script parses: " << error;
        if (!commands) {
            return;
        }
        ScriptRunner runner(std::move(*commands), {}, d.delta);
        // BeforeFrame feeds the script's input for the coming step and returns false once there is
        // nothing left to run. The cap of 10000 frames, about 167 simulated seconds, keeps a stuck
        // script from hanging the test.
        for (int frame = 0; frame < 10000 && runner.BeforeFrame(d.world); ++frame) {
            d.Step();
        }
        EXPECT_FALSE(runner.Failed()) << runner.Error();
    }
};

TEST(ScriptDevice, CommandsMoveAndTurnTheTrackedPose)
{
    // Moves are relative to the heading: after a turn of 90 degrees, a move of 0 0 1 goes from x 0
    // to x 1 and leaves z at -2. Yaw reads back from 0 up to 360, so -30 becomes 330, while pitch
    // keeps its sign.
    struct Case {
        const char* script;
        engine::Vec3 position;
        float yaw;
        float pitch;
    };
    // The device starts 1.4 m up, 2 m behind the room's centre, looking level along +z.
    const Case cases[] = {
        { "ar-move 0 0 1 0.5\n", { 0.0f, 1.4f, -1.0f }, 0.0f, 0.0f },
        { "ar-move 1 0.2 0\n", { 1.0f, 1.6f, -2.0f }, 0.0f, 0.0f },
        { "ar-turn 90 10 0.25\nar-move 0 0 1\n", { 1.0f, 1.4f, -2.0f }, 90.0f, 10.0f },
        { "ar-turn -30 -5\n", { 0.0f, 1.4f, -2.0f }, 330.0f, -5.0f },
        { "ar-turn 20 0\nar-scan 1\n", { 0.0f, 1.4f, -2.0f }, 20.0f, 0.0f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        DeviceRun run(c.script);
        EXPECT_NEAR(run.device->Position().x, c.position.x, 1e-4f) << "moves go along the device's heading";
        EXPECT_NEAR(run.device->Position().y, c.position.y, 1e-4f) << "moves up and down";
        EXPECT_NEAR(run.device->Position().z, c.position.z, 1e-4f) << "moves go along the device's heading";
        EXPECT_NEAR(run.device->Yaw(), c.yaw, 1e-3f) << "the heading after the turns; a scan comes back to it";
        EXPECT_NEAR(run.device->Pitch(), c.pitch, 1e-3f) << "the pitch after the turns; a scan comes back to it";
    }
}

TEST(ScriptDevice, AScanFindsTheFloorThatALevelLookDoesNot)
{
    struct Case {
        const char* script;
        bool found;
    };
    // Both scripts last two seconds, 120 frames at 60 a second, so the difference comes from the
    // sweep and not from the time spent.
    const Case cases[] = {
        { "frames 120\n", false },
        { "ar-scan 2\n", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        DeviceRun run(c.script);
        EXPECT_EQ(run.device->Floor().has_value(), c.found) << "only sweeping the view over the floor finds it";
        EXPECT_EQ(run.d.world.FindObjectOfType<engine::ARPlaneManager>()->TrackableCount(), c.found ? 1 : 0)
            << "the plane manager holds the floor once it is found";
    }
}

}
