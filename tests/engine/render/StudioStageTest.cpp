/*
 * Checks how the studio camera is placed so that a box fits the screen, whatever the screen's
 * shape. Each test builds a studio in its own world, and most then change the screen size or the
 * box and measure where the box's corners land in the view. A new screen size takes effect on the
 * next step, so the tests step the world before they measure it. The later tests cover the
 * announcement of new poses, a camera that was moved away, a replaced box and a near plane set by
 * the caller.
 */
#include "engine/render/StudioStage.h"

#include "engine/core/ScreenSize.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// A car-sized box, longer than it is wide, standing on the floor.
const Bounds Car { { 0.0f, 0.75f, 0.0f }, { 1.1f, 0.75f, 2.4f } };

// How far out of the middle the box's corners reach, as a share of the
// half-view on each axis: at most 1 means the whole box is in view.
Vec2 Reach(const Camera& camera, const Bounds& box)
{
    Vec2 reach { 0.0f };
    // The three low bits of corner pick the sign on x, y and z: 5 is binary 101, which gives +x,
    // -y, +z.
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 p = box.center
            + Vec3 { (corner & 1) ? box.extents.x : -box.extents.x, (corner & 2) ? box.extents.y : -box.extents.y,
                  (corner & 4) ? box.extents.z : -box.extents.z };
        const Vec3 v = camera.WorldToViewportPoint(p);
        // A corner behind the camera could still project to a plausible x and y, so depth is
        // checked before the reach is trusted.
        EXPECT_GT(v.z, camera.nearClipPlane) << "every corner is in front of the near plane";
        // Viewport coordinates run from 0 to 1 with the middle at 0.5. A corner at 0.95 becomes
        // 0.9, and so does one at 0.05 once the sign is dropped.
        reach = glm::max(reach, glm::abs(Vec2 { v.x, v.y } * 2.0f - 1.0f));
    }
    return reach;
}

struct ScreenCase {
    const char* label;
    Vec2 screen;
};

}

// The studio is built for one size, then the screen it shows on is another:
// a phone held upright, a wide tablet, a square window.
TEST(StudioStage, TheCameraFramesTheWholeBoxForTheScreenItShowsOn)
{
    const ScreenCase cases[] = {
        { "landscape as built", { 1280.0f, 720.0f } },
        { "phone portrait", { 540.0f, 1170.0f } },
        { "wide landscape", { 2400.0f, 1080.0f } },
        { "square", { 800.0f, 800.0f } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestDriver d;
        ScreenSize::Of(d.world).size = c.screen;
        StudioStage::Options options;
        auto& camera = StudioStage::Build(d.world, Car, options);
        d.Step();
        const Vec2 reach = Reach(camera, Car);
        // Only the tighter axis has to touch the margin, hence the larger of the two. For a margin
        // of 0.9 the reach must lie between 0.89 and 0.901.
        EXPECT_LE(std::max(reach.x, reach.y), options.margin + 1e-3f) << "every corner is inside the share of the view the box may fill";
        EXPECT_GE(std::max(reach.x, reach.y), options.margin - 1e-2f) << "and the box is not framed smaller than it need be";
    }
}

TEST(StudioStage, TurningTheScreenReframesAndAnnouncesTheNewPose)
{
    TestDriver d;
    ScreenSize::Of(d.world).size = { 1280.0f, 720.0f };
    auto& camera = StudioStage::Build(d.world, Car, {});
    auto* framing = camera.GetComponent<StudioFraming>();
    ASSERT_NE(framing, nullptr) << "the studio camera keeps its framing";
    int announced = 0;
    // Subscribed after Build, so framing done while building is not counted. The first step, at an
    // unchanged size, must add nothing for the count to be 1 after the turn.
    framing->framed.Add([&](const Pose&) { ++announced; });
    d.Step();
    const Vec3 landscape = camera.GetTransform().Position();

    ScreenSize::Of(d.world).size = { 540.0f, 1170.0f };
    d.Step();
    EXPECT_EQ(announced, 1) << "the new framing is announced once";
    EXPECT_GT(glm::length(camera.GetTransform().Position() - Car.center), glm::length(landscape - Car.center))
        << "a narrow screen steps the camera back";
    EXPECT_LE(std::max(Reach(camera, Car).x, Reach(camera, Car).y), 0.9f + 1e-3f) << "the whole box stays in view";

    // A camera taken elsewhere (a seat, a close-up) is not pulled back by a resize.
    const Vec3 elsewhere { 0.3f, 1.1f, 0.2f };
    // From here the camera's own position and the pose the framing works out are two different
    // things: the first must hold still while the second follows the screen.
    camera.GetTransform().SetPosition(elsewhere);
    ScreenSize::Of(d.world).size = { 1280.0f, 720.0f };
    d.Step();
    EXPECT_EQ(camera.GetTransform().Position(), elsewhere) << "a moved camera stays where it was put";
    EXPECT_EQ(announced, 2) << "but the framing for the new screen is still announced";
    EXPECT_LT(glm::length(framing->FramedPose().position - landscape), 1e-3f) << "and it is the landscape framing again";
}

TEST(StudioStage, ANewBoxIsFramedWhileTheCameraStandsAtHome)
{
    TestDriver d;
    ScreenSize::Of(d.world).size = { 540.0f, 1170.0f };
    auto& camera = StudioStage::Build(d.world, Car, {});
    d.Step();
    // Same centre, but the half-length grows from 2.4 to 3.6.
    const Bounds longer { Car.center, Car.extents * Vec3 { 1.0f, 1.0f, 1.5f } };
    // No step follows, so SetBox itself has to move the camera before the corners are measured.
    camera.GetComponent<StudioFraming>()->SetBox(longer);
    EXPECT_LE(std::max(Reach(camera, longer).x, Reach(camera, longer).y), 0.9f + 1e-3f) << "the longer box is framed whole";
}


TEST(StudioStage, ANearPlaneOfItsOwnHoldsThroughReframing)
{
    TestDriver d;
    StudioStage::Options options;
    // Frame works from an aspect ratio alone, without a world. It is called before the option is
    // set, so this near plane is the derived one.
    EXPECT_GT(StudioStage::Frame(Car, options, 16.0f / 9.0f).nearClipPlane, 1.0f) << "unset, half the gap to the box";
    options.nearClipPlane = 0.02f;
    auto& camera = StudioStage::Build(d.world, Car, options);
    EXPECT_FLOAT_EQ(camera.nearClipPlane, 0.02f) << "the camera takes the near plane asked for";
    // The portrait screen changes the camera's distance, which would also change a near plane
    // derived from the gap.
    ScreenSize::Of(d.world).size = { 540.0f, 1170.0f };
    d.Step();
    EXPECT_FLOAT_EQ(camera.nearClipPlane, 0.02f) << "a new framing for a turned screen keeps it";
}

}
