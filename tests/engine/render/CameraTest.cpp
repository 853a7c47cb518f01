/*
 * Checks the camera's conversions between world, screen and ray space, its projection override,
 * the choice of the main camera and the pixel rectangle. A null renderer supplies an 800 by 600
 * screen, so no graphics context is needed. The tests place a camera through one shared helper,
 * then compare its results with hand-worked numbers or send points out and back.
 */
#include "engine/render/Camera.h"

#include "engine/core/World.h"
#include "engine/render/Renderer.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

class CameraMaths : public ::testing::Test {
protected:
    void SetUp() override { Renderer::Install(driver.world, { .nullRenderer = true, .width = 800, .height = 600 }); }

    // The world owns the object and its camera, so the returned reference is good only while the
    // fixture's driver lives.
    Camera& Make(Vec3 pos, Vec3 euler)
    {
        auto& o = driver.world.CreateObject("Cam");
        o.GetTransform().SetPosition(pos);
        o.GetTransform().SetEulerAngles(euler);
        return o.AddComponent<Camera>();
    }

    TestDriver driver;
};

void ExpectNear(Vec3 a, Vec3 b, float tol, const std::string& what)
{
    EXPECT_NEAR(a.x, b.x, tol) << what;
    EXPECT_NEAR(a.y, b.y, tol) << what;
    EXPECT_NEAR(a.z, b.z, tol) << what;
}

}

TEST_F(CameraMaths, LooksDownPlusZWithBottomLeftScreenOrigin)
{
    auto& cam = Make({ 0, 0, 0 }, { 0, 0, 0 });
    ExpectNear(cam.WorldToScreenPoint({ 0, 0, 10 }), { 400, 300, 10 }, 1e-3f, "a point straight ahead lands in the centre at its distance");
    Vec3 right = cam.WorldToScreenPoint({ 1, 1, 10 });
    EXPECT_GT(right.x, 400.0f) << "+x is to the right on screen";
    EXPECT_GT(right.y, 300.0f) << "+y is up on screen (bottom-left origin)";
    // Half the 60 degree vertical view gives 10 * tan(30) = 5.77 units at distance 10, which must
    // land on the top edge, y = 600.
    float halfHeight = 10.0f * std::tan(30.0f * Math::Deg2Rad);
    ExpectNear(cam.WorldToScreenPoint({ 0, halfHeight, 10 }), { 400, 600, 10 }, 0.05f, "the vertical field of view spans the screen height");
    EXPECT_NEAR(cam.Aspect(), 800.0f / 600.0f, 1e-6f) << "aspect follows the screen";
}

struct RoundTripCase {
    const char* name;
    Vec3 position;
    Vec3 euler;
    ViewportRect rect;
    bool offAxis;
};

class CameraRoundTrip : public CameraMaths, public ::testing::WithParamInterface<RoundTripCase> { };

TEST_P(CameraRoundTrip, ScreenPointsAndRaysInvertEachOther)
{
    const auto& c = GetParam();
    auto& cam = Make(c.position, c.euler);
    cam.rect = c.rect;
    if (c.offAxis) {
        // Left and right differ (-0.1 and 0.3), as do bottom and top, so code that assumes a
        // centred frustum fails here.
        cam.SetProjectionMatrix(glm::frustumLH_NO(-0.1f, 0.3f, -0.05f, 0.2f, 0.1f, 50.0f));
    }
    // These points are in camera space, with z as distance ahead. They lie inside the view and
    // between the near and far planes of the off-axis frustum.
    for (Vec3 p : { Vec3(0.3f, -0.2f, 6.0f), Vec3(-1.0f, 0.5f, 3.0f), Vec3(2.0f, 1.0f, 12.0f) }) {
        // The w of 1 makes the matrix apply the camera's position as well as its rotation.
        Vec3 world = cam.CameraToWorldMatrix() * Vec4(p, 1.0f);
        Vec3 screen = cam.WorldToScreenPoint(world);
        EXPECT_NEAR(screen.z, p.z, 1e-3f) << c.name << ": z is the distance along the forward axis";
        ExpectNear(cam.ScreenToWorldPoint(screen), world, 2e-3f, std::string(c.name) + ": screen to world inverts world to screen");
        Ray ray = cam.ScreenPointToRay({ screen.x, screen.y });
        // Measuring from the ray's own origin keeps the check independent of where along the line
        // the ray starts.
        Vec3 toPoint = glm::normalize(world - ray.origin);
        EXPECT_GT(glm::dot(toPoint, ray.direction), 0.99999f) << c.name << ": the ray through the point's pixel passes through the point";
        EXPECT_NEAR(glm::length(ray.direction), 1.0f, 1e-5f) << c.name << ": ray direction is unit length";
    }
}

INSTANTIATE_TEST_SUITE_P(Render, CameraRoundTrip,
    ::testing::Values(RoundTripCase { "identity", { 0, 0, 0 }, { 0, 0, 0 }, {}, false },
        RoundTripCase { "turned and moved", { 3, 1.5f, -4 }, { 20, -35, 5 }, {}, false },
        RoundTripCase { "viewport part", { 0, 2, -5 }, { 10, 0, 0 }, { 0.5f, 0.25f, 0.5f, 0.5f }, false },
        RoundTripCase { "off-axis projection", { 1, 1, 1 }, { 0, 90, 0 }, {}, true }),
    [](const auto& info) {
        // GoogleTest accepts only letters, digits and underscores here, so "turned and moved"
        // becomes "turned_and_moved". Names must stay distinct after this.
        std::string n = info.param.name;
        for (auto& ch : n) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        return n;
    });

TEST_F(CameraMaths, ProjectionOverrideHoldsUntilReset)
{
    auto& cam = Make({ 0, 0, 0 }, { 0, 0, 0 });
    Mat4 standard = cam.ProjectionMatrix();
    Mat4 custom = glm::frustumLH_NO(-0.1f, 0.3f, -0.05f, 0.2f, 0.1f, 50.0f);
    cam.SetProjectionMatrix(custom);
    cam.fieldOfView = 90.0f;
    EXPECT_EQ(cam.ProjectionMatrix(), custom) << "a set projection ignores later lens changes";
    cam.ResetProjectionMatrix();
    // The comparison below is exact, so the lens must return to the 60 degrees that the first
    // matrix was built with.
    cam.fieldOfView = 60.0f;
    EXPECT_EQ(cam.ProjectionMatrix(), standard) << "after reset the lens drives the projection again";
}

TEST_F(CameraMaths, MainIsTheEnabledCameraTaggedMainCamera)
{
    auto& other = Make({ 0, 0, 0 }, { 0, 0, 0 });
    EXPECT_EQ(Camera::Main(driver.world), nullptr) << "no tagged camera, no main camera";
    auto& main = Make({ 0, 0, 0 }, { 0, 0, 0 });
    main.Owner().SetTag("MainCamera");
    EXPECT_EQ(Camera::Main(driver.world), &main) << "the tagged camera is the main one";
    main.SetEnabled(false);
    EXPECT_EQ(Camera::Main(driver.world), nullptr) << "a disabled camera is not the main one";
    (void)other;
}

TEST_F(CameraMaths, RenderTextureTargetDrivesPixelRect)
{
    auto& cam = Make({ 0, 0, 0 }, { 0, 0, 0 });
    cam.targetTexture = std::make_shared<RenderTexture>(256, 128);
    cam.rect = { 0.5f, 0.0f, 0.5f, 0.5f };
    Vec4 r = cam.PixelRect();
    // Half of 256 by 128, starting at half the width, gives 128, 0, 128, 64. The aspect is then
    // 128 / 64 = 2, not the screen's 4:3.
    EXPECT_EQ(r, Vec4(128, 0, 128, 64)) << "the rect is a part of the texture, not of the screen";
    EXPECT_NEAR(cam.Aspect(), 2.0f, 1e-6f);
}

}
