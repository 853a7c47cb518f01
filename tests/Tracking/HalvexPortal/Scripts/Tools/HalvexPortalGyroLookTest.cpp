/*
 * Feeds scripted device attitudes to the gyroscope look and checks how the head object turns in
 * answer. The look acts on the headset flag going from off to on: that frame takes the reference
 * attitude and logs whether a gyroscope is supported, and later frames turn the object relative to
 * the reference. Tests therefore set the attitude first, raise the flag, and step, and they lower
 * the flag and step again before a new round. Log capture is on from the fixture's constructor, so
 * messages can be counted.
 */
#include "Tracking/HalvexPortal/Scripts/Tools/HalvexPortalGyroLook.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/Gyroscope.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using engine::Math::AngleAxis;
using Orvalis::HalvexPortalGyroLook;

// A quaternion and its negation are the same turn.
void ExpectSameTurn(engine::Quat actual, engine::Quat expected, const std::string& what)
{
    // The dot product of two unit quaternions is the cosine of half the angle between them, so
    // this bound lets through a difference of about half a degree.
    EXPECT_GT(std::abs(glm::dot(actual, expected)), 1.0f - 1e-5f)
        << what << ": got (" << actual.w << ", " << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

struct GyroLookTest : ::testing::Test {
    engine::TestDriver d;
    engine::SceneObject& head { d.world.CreateObject("Head") };
    HalvexPortalGyroLook& look { head.AddComponent<HalvexPortalGyroLook>() };

    GyroLookTest() { d.world.GetLog().SetCapture(true); }

    // Puts a fresh scripted gyroscope into the world. The local pointer ends with this call, so
    // the returned reference relies on the world holding the service.
    engine::ScriptedGyroscope& Gyro()
    {
        auto gyro = std::make_shared<engine::ScriptedGyroscope>();
        d.world.SetService<engine::Gyroscope>(gyro);
        return *gyro;
    }

    // Counts the captured lines that contain the text. "Gyro supported" is not part of "Gyro not
    // supported", so the two messages are counted apart.
    int Logged(const std::string& line)
    {
        int n = 0;
        for (const auto& l : d.world.GetLog().CapturedLines()) {
            n += l.find(line) != std::string::npos;
        }
        return n;
    }
};

TEST_F(GyroLookTest, WithoutAGyroscopeItSaysSoEachTimeTheHeadsetTurnsOnAndNeverTurns)
{
    struct Case {
        const char* name;
        bool scriptedUnsupported;
    };
    // The order matters: the first case needs a world without the service, and the second installs
    // one that stays there.
    for (const Case& c : { Case { "no gyroscope service", false }, Case { "a gyroscope that is not supported", true } }) {
        SCOPED_TRACE(c.name);
        if (c.scriptedUnsupported) {
            auto& gyro = Gyro();
            gyro.supported = false;
            // A turn well away from the head's own, so following an unsupported device would show.
            gyro.attitude = AngleAxis(50.0f, engine::Math::Up);
        }
        // Both cases log the same text, so the count has to start from nothing.
        d.world.GetLog().ClearCaptured();
        // A start other than the identity also shows up a look that merely resets the object.
        const engine::Quat before = AngleAxis(10.0f, engine::Math::Right);
        head.GetTransform().SetLocalRotation(before);

        look.isHeadset = true;
        d.Step(3);
        EXPECT_EQ(Logged("[HalvexPortalGyroLook] Gyro not supported"), 1) << "one line while the flag stays on";
        look.isHeadset = false;
        d.Step();
        look.isHeadset = true;
        d.Step(2);
        EXPECT_EQ(Logged("[HalvexPortalGyroLook] Gyro not supported"), 2) << "a second line once the flag is on again";
        EXPECT_FALSE(look.gyroIsAvailable) << "no gyroscope is counted available";
        ExpectSameTurn(head.GetTransform().LocalRotation(), before, "the object keeps its turn");
        // The frame with the flag off lets the next case begin with a fresh change from off to on.
        look.isHeadset = false;
        d.Step();
    }
}

// The object turns by how far the device has turned since the headset flag
// came on, seen through the half turn about the forward axis on both sides:
// a turn about the up or right axis comes out reversed, one about forward
// stays as it is.
TEST_F(GyroLookTest, TheObjectTurnsByTheDevicesTurnSinceTheReference)
{
    const engine::Quat yaw90 = AngleAxis(90.0f, engine::Math::Up);
    struct Case {
        const char* name;
        engine::Quat reference;
        engine::Quat attitude;
        engine::Quat expected;
    };
    // The expected turn is the inverse of the reference times the attitude, seen through the half
    // turn. In the sideways case the 90 degrees cancel and leave 10 degrees about right, which
    // comes out as -10. With the product the other way round the tilt would be about the forward
    // axis instead.
    const Case cases[] = {
        { "unmoved since the reference", AngleAxis(20.0f, engine::Math::Right), AngleAxis(20.0f, engine::Math::Right), engine::Math::Identity() },
        { "turned 30 degrees right from rest", engine::Math::Identity(), AngleAxis(30.0f, engine::Math::Up), AngleAxis(-30.0f, engine::Math::Up) },
        { "tilted 10 degrees down after facing sideways", yaw90, yaw90 * AngleAxis(10.0f, engine::Math::Right), AngleAxis(-10.0f, engine::Math::Right) },
        { "rolled 15 degrees from rest", engine::Math::Identity(), AngleAxis(15.0f, engine::Math::Forward), AngleAxis(15.0f, engine::Math::Forward) },
    };
    auto& gyro = Gyro();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference has to be in place before the flag goes on, because the next frame takes
        // it.
        gyro.attitude = c.reference;
        look.isHeadset = true;
        d.Step();
        EXPECT_TRUE(gyro.IsEnabled()) << "the look switches the gyroscope on";
        EXPECT_TRUE(look.gyroIsAvailable) << "the gyroscope counts as available";
        ExpectSameTurn(head.GetTransform().LocalRotation(), engine::Math::Identity(), "at the reference the object faces forward");
        gyro.attitude = c.attitude;
        d.Step();
        ExpectSameTurn(head.GetTransform().LocalRotation(), c.expected, "the object's turn at the new attitude");

        // With the flag off the object stays put; on again, the attitude of
        // that moment becomes the new reference.
        look.isHeadset = false;
        // An attitude that differs from both the reference and the case's own, so following it
        // with the flag off would be noticed.
        gyro.attitude = AngleAxis(70.0f, engine::Math::Up);
        d.Step();
        ExpectSameTurn(head.GetTransform().LocalRotation(), c.expected, "with the headset flag off the object does not follow");
        look.isHeadset = true;
        d.Step();
        ExpectSameTurn(head.GetTransform().LocalRotation(), engine::Math::Identity(), "turned on again, the look starts from the device's attitude then");
        look.isHeadset = false;
        d.Step();
    }
    // Four cases, each turning the flag on twice.
    EXPECT_EQ(Logged("[HalvexPortalGyroLook] Gyro supported"), 8) << "one line each time the flag turned on";
}

TEST_F(GyroLookTest, AChangeOfScreenOrientationKeepsTheHalfTurnFix)
{
    auto& gyro = Gyro();
    look.isHeadset = true;
    d.Step();
    // Spoils the fix after the first frame, so that it can be right again only if the orientation
    // change restores it.
    look.rotFix = engine::Math::Identity();
    engine::ScreenSize::Of(d.world).orientation = engine::ScreenOrientation::LandscapeRight;
    gyro.attitude = AngleAxis(30.0f, engine::Math::Up);
    d.Step();
    ExpectSameTurn(look.rotFix, HalvexPortalGyroLook::HalfTurnForward, "a new orientation sets the fix back to the half turn");
    EXPECT_TRUE(look.currentOrientation == engine::ScreenOrientation::LandscapeRight) << "the orientation seen is kept";
    // With the spoiled identity fix the object would turn by +30 degrees; -30 shows that the fix
    // is restored before the same frame's turn is worked out.
    ExpectSameTurn(head.GetTransform().LocalRotation(), AngleAxis(-30.0f, engine::Math::Up), "the look uses the restored fix");
}

}
