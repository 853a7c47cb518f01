/*
 * Checks that the inclination component takes its pitch from the gyroscope's gravity where there
 * is a gyroscope, and reports 0 and unavailable where there is none. Each case builds its own
 * world and sets orientation, service and accelerometer before the component is added and one
 * frame runs.
 */
#include "Tracking/Pose/InclinationFromGyro.h"

#include "engine/core/Input.h"
#include "engine/core/ScreenSize.h"
#include "engine/core/SceneObject.h"
#include "engine/platform/Gyroscope.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

// In landscape, gravity straight down the screen reads a pitch of 0, and
// gravity 30 degrees out of the screen's plane reads -60.
TEST(InclinationFromGyroTest, ThePitchComesFromTheGyroscopesGravityWhereThereIsOne)
{
    struct Case {
        const char* name;
        bool gyroscope;
        bool available;
        float pitch;
    };
    const Case cases[] = {
        { "with a gyroscope", true, true, -60.0f },
        { "on a desktop", false, false, 0.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::TestDriver d;
        engine::ScreenSize::Of(d.world).orientation = engine::ScreenOrientation::LandscapeLeft;
        if (c.gyroscope) {
            auto gyro = std::make_shared<engine::ScriptedGyroscope>();
            // 0.866 / 0.5 is the tangent of 60 degrees, which is the size of the pitch expected.
            gyro->gravity = { 0.0f, -0.5f, -0.8660254f };
            d.world.SetService<engine::Gyroscope>(gyro);
        } else {
            d.world.SetService<engine::Gyroscope>(std::make_shared<engine::DesktopGyroscope>());
        }
        // Straight down in both cases: a pitch taken from the accelerometer would read 0, so it
        // cannot be the source of the -60.
        d.world.GetInput().acceleration = { 0.0f, -1.0f, 0.0f };
        auto& pitch = d.world.CreateObject("Inclination").AddComponent<Pose::InclinationFromGyro>();
        d.Step();
        EXPECT_EQ(pitch.isAvailable(), c.available) << "whether a gyroscope is available";
        EXPECT_NEAR(pitch.inclinationDeg, c.pitch, 1e-3f) << "the pitch in degrees";
    }
}

}
