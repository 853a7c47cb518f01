/*
 * Exercises the component that turns three screen corners and an eye position into a camera's view
 * and off-axis projection, first through its static projection function and then on a live camera.
 * The fixture builds the portal, cyclop and eye camera, fills in corners and clip planes, and
 * steps the world once so that the component starts with them. Several tests then place the eye
 * with EyeAt, which moves it and refreshes the matrices at once, and read the result back from the
 * camera. The rest covers arbitrary walls, degenerate input, third-person lenses, split-screen
 * strips and per-eye stereo matrices.
 */
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPrepareCamera.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPlugin.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace engine;
using Orvalis::HalvexPortalPlugin;
using Orvalis::HalvexPortalPrepareCamera;

// The worked screen: 1.7 m x 1.0 m, lower edge 0.8 m up, in the plane z = 0.
const Vec3 ScreenA { -0.85f, 0.8f, 0.0f };
const Vec3 ScreenB { 0.85f, 0.8f, 0.0f };
const Vec3 ScreenC { -0.85f, 1.8f, 0.0f };
constexpr float Near = 0.01f;
constexpr float Far = 30.0f;

// Element (row, column) of a column-major glm matrix.
float At(const Mat4& m, int row, int column) { return m[column][row]; }

// Checks a single row, so a hand-worked row can be compared without writing out a whole matrix,
// and the message names the element that is off. EXPECT_NEAR accepts a difference equal to the
// tolerance, so a tolerance of 0 asks for exact equality; the tests that expect a matrix to be
// kept rely on that.
void ExpectRow(const Mat4& m, int row, Vec4 expected, float tolerance, const char* what)
{
    for (int column = 0; column < 4; ++column) {
        EXPECT_NEAR(At(m, row, column), expected[column], tolerance) << what << ": row " << row << ", column " << column;
    }
}

void ExpectMatrixNear(const Mat4& actual, const Mat4& expected, float tolerance, const char* what)
{
    for (int row = 0; row < 4; ++row) {
        ExpectRow(actual, row, { At(expected, row, 0), At(expected, row, 1), At(expected, row, 2), At(expected, row, 3) }, tolerance, what);
    }
}

// A portal root with the cyclop under it and one eye camera under the cyclop,
// as the renderer builds them.
struct HalvexPortalPrepareCameraTest : ::testing::Test {
    TestDriver d;
    SceneObject& portal { d.world.CreateObject("Portal") };
    SceneObject& cyclop { portal.CreateChild("Cyclop") };
    SceneObject& eyeObject { cyclop.CreateChild("0-L") };
    Camera& camera { eyeObject.AddComponent<Camera>() };
    HalvexPortalPrepareCamera* eye { nullptr };

    // The component's fields have to be filled before the step, because the start test expects the
    // corners, viewport and clip planes it captured to be the ones given here. The viewport is not
    // the full (0, 0, 1, 1), so a split that ignored the start offset or size would give wrong
    // numbers.
    HalvexPortalPrepareCameraTest()
    {
        camera.rect = { 0.1f, 0.2f, 0.8f, 0.6f };
        eye = &eyeObject.AddComponent<HalvexPortalPrepareCamera>();
        eye->A = ScreenA;
        eye->B = ScreenB;
        eye->C = ScreenC;
        eye->PortalOrigin = &portal;
        eye->CyclopObject = &cyclop;
        eye->NearPlane = Near;
        eye->FarPlane = Far;
        d.Step();
    }

    // Puts the eye at a point of the portal's frame and brings the camera up to date.
    void EyeAt(Vec3 local)
    {
        // SetPosition takes a world position, so the point is converted first. While the portal
        // keeps its initial pose the two frames coincide, which lets the tests that leave it there
        // compare world positions with portal-frame numbers directly.
        eyeObject.GetTransform().SetPosition(portal.GetTransform().TransformPoint(local));
        eye->UpdateEyeMatrices();
    }

    // Takes a portal-frame point through world and clip space to normalised device coordinates.
    // The divide needs a point that is not in the camera's own plane, where w would be 0; the
    // nearest eye used with it is 0.05 m in front of the wall.
    Vec3 Ndc(Vec3 portalPoint) const
    {
        Vec4 clip = camera.ViewProjectionMatrix() * Vec4(portal.GetTransform().TransformPoint(portalPoint), 1.0f);
        return Vec3(clip) / clip.w;
    }
};

}

// Calls the static function without a scene, so a failure here points at the formula rather than
// at the camera plumbing. Row 3 is (0, 0, -1, 0), so w = -z and the eye looks down -z. That is why
// the horizontal offset for the eye 0.2 m to the right is -0.23529 here and +0.23529 in the live
// camera's matrix, where w = +z.
TEST(HalvexPortalPrepareCameraMath, GeneralProjectionMatchesTheHandWorkedFrusta)
{
    // d = -(va . vn); l, r, b, t = (vr . va, vr . vb, vu . va, vu . vc) n / d come
    // out mirrored and the half turn about z puts the signs of rows 0 and 1 back.
    struct Case {
        const char* name;
        Vec3 eye;
        Vec4 row0, row1;
    };
    const Case cases[] = {
        // l = 0.005667, r = -0.005667, b = 0.003333, t = -0.003333.
        { "eye centred 1.5 m in front", { 0.0f, 1.3f, -1.5f }, { 1.76471f, 0, 0, 0 }, { 0, 3.0f, 0, 0 } },
        // l = 0.007, r = -0.004333: (r + l) / (r - l) = -0.23529.
        { "eye 0.2 m to the right", { 0.2f, 1.3f, -1.5f }, { 1.76471f, 0, -0.23529f, 0 }, { 0, 3.0f, 0, 0 } },
        // d = -1; l = 0.0085, r = -0.0085, b = 0.002, t = -0.008: 2n / (r - l) = -1.17647,
        // 2n / (t - b) = -2, (t + b) / (t - b) = 0.6.
        { "eye 1 m in front at the height 1 m", { 0.0f, 1.0f, -1.0f }, { 1.17647f, 0, 0, 0 }, { 0, 2.0f, 0.6f, 0 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mat4 p = HalvexPortalPrepareCamera::GeneralPerspectiveProjection(ScreenA, ScreenB, ScreenC, c.eye, Near, Far);
        ExpectRow(p, 0, c.row0, 1e-4f, "horizontal scale and offset");
        ExpectRow(p, 1, c.row1, 1e-4f, "vertical scale and offset");
        // With near 0.01 and far 30 the two depth terms are -(30 + 0.01) / (30 - 0.01) = -1.00067
        // and -2 x 30 x 0.01 / 29.99 = -0.02001. They do not depend on the eye, so the row is the
        // same for all cases.
        ExpectRow(p, 2, { 0, 0, -1.00067f, -0.02001f }, 1e-4f, "depth from near 0.01 and far 30");
        ExpectRow(p, 3, { 0, 0, -1.0f, 0 }, 1e-6f, "perspective divide by the distance");
    }
}

// An eye on the screen's centre line needs no skew, so the off-axis result has an independent
// reference: an ordinary field-of-view camera in the same place. The eye is moved without EyeAt,
// so the matrices checked here can only have been refreshed by the BeginCameraRendering call.
TEST_F(HalvexPortalPrepareCameraTest, CentredEyeSeesAPlainPerspectiveOfTheWindowsFieldOfView)
{
    eyeObject.GetTransform().SetPosition({ 0.0f, 1.3f, -1.5f });
    // Any camera beginning to render brings this eye up to date.
    Camera& other = d.world.CreateObject("Other").AddComponent<Camera>();
    eye->BeginCameraRendering(&other);

    // The same lens as a plain camera: 1.0 m high at 1.5 m, aspect 1.7 / 1.0.
    Camera& plain = d.world.CreateObject("Plain").AddComponent<Camera>();
    // The half height of 0.5 m seen from 1.5 m gives a vertical scale of 1.5 / 0.5 = 3, and
    // dividing by the aspect gives 3 / 1.7 = 1.76471 horizontally, the same numbers as in the
    // first hand-worked case.
    plain.fieldOfView = 2.0f * std::atan(0.5f / 1.5f) * Math::Rad2Deg;
    plain.SetAspect(1.7f);
    plain.nearClipPlane = Near;
    plain.farClipPlane = Far;
    plain.Owner().GetTransform().SetPosition({ 0.0f, 1.3f, -1.5f });

    EXPECT_TRUE(camera.HasCustomProjection()) << "the eye camera's projection is set";
    ExpectMatrixNear(camera.ProjectionMatrix(), plain.ProjectionMatrix(), 1e-4f, "a symmetric frustum is the plain perspective");
    ExpectMatrixNear(camera.WorldToCameraMatrix(), plain.WorldToCameraMatrix(), 1e-5f, "the view is the plain camera's");
    EXPECT_NEAR(glm::dot(eyeObject.GetTransform().Forward(), Math::Forward), 1.0f, 1e-6f) << "the camera looks along the screen normal";
    EXPECT_NEAR(At(camera.ProjectionMatrix(), 0, 2), 0.0f, 1e-6f) << "no horizontal skew";
    EXPECT_NEAR(At(camera.ProjectionMatrix(), 1, 2), 0.0f, 1e-6f) << "no vertical skew";
}

TEST_F(HalvexPortalPrepareCameraTest, EyeOffCentreGivesTheFrustumThroughTheScreenEdges)
{
    // Near-plane edges = (screen edge - eye) x near / distance to the screen.
    struct Case {
        const char* name;
        Vec3 eye;
        float left, right, bottom, top;
    };
    const Case cases[] = {
        // Edges at -1.05, 0.65, -0.5, 0.5 from the eye, 1.5 m away.
        { "0.2 m to the right", { 0.2f, 1.3f, -1.5f }, -0.007f, 0.0043333f, -0.0033333f, 0.0033333f },
        // Edges at -0.45, 1.25, -0.2, 0.8 from the eye, 1 m away.
        { "0.4 m to the left and lower", { -0.4f, 1.0f, -1.0f }, -0.0045f, 0.0125f, -0.002f, 0.008f },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EyeAt(c.eye);
        // The near-plane edges are recovered by solving the projection for ndc = -1 and +1: x / z
        // = (ndc - p02) / p00, times the near distance. For the eye 0.2 m to the right the left
        // edge is 0.01 x (-1 - 0.23529) / 1.76471 = -0.007.
        const Mat4 p = camera.ProjectionMatrix();
        // Camera space looks down +z: ndc x = (p00 x + p02 z) / z, and likewise for y.
        EXPECT_NEAR(Near * (-1.0f - At(p, 0, 2)) / At(p, 0, 0), c.left, 1e-6f) << "left edge";
        EXPECT_NEAR(Near * (1.0f - At(p, 0, 2)) / At(p, 0, 0), c.right, 1e-6f) << "right edge";
        EXPECT_NEAR(Near * (-1.0f - At(p, 1, 2)) / At(p, 1, 1), c.bottom, 1e-6f) << "bottom edge";
        EXPECT_NEAR(Near * (1.0f - At(p, 1, 2)) / At(p, 1, 1), c.top, 1e-6f) << "top edge";
        // Moving the eye off centre has to show up as skew in the projection, not as a turn of the
        // camera towards the screen's middle. A turned camera would have an image plane that is no
        // longer parallel to the screen.
        EXPECT_NEAR(glm::dot(eyeObject.GetTransform().Forward(), Math::Forward), 1.0f, 1e-6f) << "still aimed along the normal";
        EXPECT_NEAR(glm::distance(eyeObject.GetTransform().Position(), c.eye), 0.0f, 1e-6f) << "the eye is not moved";
    }
    // The skew is the sideways offset over the half width, 0.2 / 0.85 = 0.23529, while the scale
    // stays that of the centred eye because the distance is still 1.5 m.
    EyeAt({ 0.2f, 1.3f, -1.5f });
    ExpectRow(camera.ProjectionMatrix(), 0, { 1.76471f, 0, 0.23529f, 0 }, 1e-4f, "the hand-worked row for the eye 0.2 m to the right");
}

// Corners and eyes are given in the portal's frame but checked through world-space matrices, so
// the portal is moved and turned to expose a mixed-up frame. The cyclop, the eye's parent, is
// turned as well, and the camera's final direction must not inherit that turn. Six walls, four
// display rotations and four eyes give 96 combinations.
TEST_F(HalvexPortalPrepareCameraTest, WallCornersLandOnTheCornersOfClipSpaceForAnyWallRotationAndEye)
{
    // A portal placed and turned in the world, a head turned every which way,
    // and the 1.7 m x 1.0 m screen on walls of every orientation: through the
    // camera's view and projection, as the renderer applies them, the wall's
    // corners are the picture's corners, whatever the display rotation.
    auto& plugin = portal.AddComponent<HalvexPortalPlugin>();
    portal.GetTransform().SetPosition({ 2.0f, 0.5f, 5.0f });
    portal.GetTransform().SetRotation(Math::Euler(0.0f, 30.0f, 0.0f));
    cyclop.GetTransform().SetRotation(Math::Euler(10.0f, -25.0f, 5.0f));
    struct Wall {
        const char* name;
        Vec3 euler; // the wall's turn from one facing +z: tilt about x, turn about y, roll about z
    };
    const Wall walls[] = {
        { "facing +z", { 0.0f, 0.0f, 0.0f } },
        { "turned 90 degrees, a side wall", { 0.0f, -90.0f, 0.0f } },
        { "turned 40 and tilted 30 degrees", { 30.0f, 40.0f, 0.0f } },
        { "rolled 20 degrees", { 0.0f, 0.0f, 20.0f } },
        { "the floor", { 90.0f, 0.0f, 0.0f } },
        { "turned 60 and tilted 20 degrees", { -20.0f, 60.0f, 0.0f } },
    };
    const Vec3 centre { 0.1f, 1.3f, 0.4f };
    // Eyes in the wall's own frame: centred 1.5 m in front, and off-centre.
    const Vec3 eyes[] = { { 0.0f, 0.0f, -1.5f }, { 0.6f, 0.5f, -0.7f }, { -0.4f, -1.1f, -2.5f }, { 0.1f, -0.1f, -0.05f } };
    const float displayRotations[] = { 0.0f, 90.0f, 180.0f, 270.0f };
    for (const auto& wall : walls) {
        const Quat turn = Math::Euler(wall.euler);
        // The half extents 0.85 and 0.5 are turned about the wall's centre, so the screen keeps
        // its 1.7 m x 1.0 m size in all poses. For the unturned wall A is (-0.75, 0.8, 0.4) and B
        // is (0.95, 0.8, 0.4).
        const Vec3 a = centre + turn * Vec3(-0.85f, -0.5f, 0.0f);
        const Vec3 b = centre + turn * Vec3(0.85f, -0.5f, 0.0f);
        const Vec3 c = centre + turn * Vec3(-0.85f, 0.5f, 0.0f);
        eye->A = a;
        eye->B = b;
        eye->C = c;
        // The component is given three corners; the fourth follows from the parallelogram rule.
        // For the unturned wall B + C - A = (0.95, 1.8, 0.4).
        const Vec3 corners[] = { a, b, c, b + c - a };
        // With right x up as the order of the cross product, an unturned wall gives +z. The eyes
        // have a negative z in the wall's frame, so this normal points from the eye through the
        // wall, which is the way the camera must look. It is turned into world space because
        // Forward is compared there.
        const Vec3 normal = glm::normalize(portal.GetTransform().TransformDirection(glm::cross(b - a, c - a)));
        for (float rotation : displayRotations) {
            plugin.cyclopObjectRotationOffset = { 0.0f, 0.0f, rotation };
            for (const Vec3& e : eyes) {
                SCOPED_TRACE(testing::Message() << "wall " << wall.name << ", display rotation " << rotation << ", eye at " << e.x << ", " << e.y << ", "
                                                << e.z);
                EyeAt(centre + turn * e);
                Vec3 ndc[4];
                for (int i = 0; i < 4; ++i) {
                    ndc[i] = Ndc(corners[i]);
                    // A display rotation moves A, B and C to other corners of the picture, so the
                    // absolute values test that a corner is reached without saying which. The
                    // diagonal and neighbour checks below then keep the corners in a consistent
                    // arrangement, and the checks after the loops pin down which one A is.
                    EXPECT_NEAR(std::fabs(ndc[i].x), 1.0f, 1e-4f) << "corner " << i << " lands on a clip-space x edge";
                    EXPECT_NEAR(std::fabs(ndc[i].y), 1.0f, 1e-4f) << "corner " << i << " lands on a clip-space y edge";
                    EXPECT_GT(ndc[i].z, -1.0f) << "corner " << i << " is beyond the near plane";
                    EXPECT_LT(ndc[i].z, 1.0f) << "corner " << i << " is before the far plane";
                }
                // Opposite corners of the wall are opposite corners of the picture.
                EXPECT_NEAR(glm::length(Vec2(ndc[0]) + Vec2(ndc[3])), 0.0f, 1e-4f) << "A and the fourth corner are diagonal";
                EXPECT_NEAR(glm::length(Vec2(ndc[1]) + Vec2(ndc[2])), 0.0f, 1e-4f) << "B and C are diagonal";
                EXPECT_NEAR(glm::length(Vec2(ndc[0]) - Vec2(ndc[1])), 2.0f, 1e-4f) << "A and B are neighbours";
                EXPECT_NEAR(glm::dot(eyeObject.GetTransform().Forward(), normal), 1.0f, 1e-5f) << "the turned head does not turn the camera";
            }
        }
    }
    // Without a display rotation the picture is upright: A at the lower left.
    plugin.cyclopObjectRotationOffset = Vec3(0.0f);
    // The component still holds the corners of the last wall from the loops, so the eye has to be
    // placed with the turn of that same wall. Adding a wall after walls[5] would therefore need
    // this index changed here and below.
    EyeAt(centre + Math::Euler(walls[5].euler) * eyes[1]);
    Vec3 lowerLeft = Ndc(eye->A);
    EXPECT_NEAR(lowerLeft.x, -1.0f, 1e-4f) << "A on the left edge";
    EXPECT_NEAR(lowerLeft.y, -1.0f, 1e-4f) << "A on the bottom edge";
    plugin.cyclopObjectRotationOffset = { 0.0f, 0.0f, 180.0f };
    EyeAt(centre + Math::Euler(walls[5].euler) * eyes[1]);
    lowerLeft = Ndc(eye->A);
    EXPECT_NEAR(lowerLeft.x, 1.0f, 1e-4f) << "a display turned upside down shows A at the right";
    EXPECT_NEAR(lowerLeft.y, 1.0f, 1e-4f) << "a display turned upside down shows A at the top";
}

TEST_F(HalvexPortalPrepareCameraTest, DegenerateScreenOrEdgeOnEyeLeavesTheCameraAsItWas)
{
    // One good update comes first, so that there are known matrices to keep. The bad cases move
    // the eye's transform elsewhere, yet the view matrix must stay the one computed for this
    // position.
    EyeAt({ 0.1f, 1.3f, -1.5f });
    const Mat4 view = camera.WorldToCameraMatrix();
    const Mat4 projection = camera.ProjectionMatrix();
    // A turn that a successful update would take back to the screen's normal.
    const Quat rotation = Math::Euler(0.0f, 40.0f, 0.0f);
    struct Case {
        const char* name;
        Vec3 a, b, c, eye;
    };
    // Each case removes something the calculation needs. B on A leaves no right direction, C on A
    // leaves no up direction, and three corners in one line have a zero cross product and so no
    // normal. An eye in the screen's plane is at distance 0, by which the frustum edges would be
    // divided.
    const Case cases[] = {
        { "B on A", ScreenA, ScreenA, ScreenC, { 0.3f, 1.0f, -1.0f } },
        { "C on A", ScreenA, ScreenB, ScreenA, { 0.3f, 1.0f, -1.0f } },
        { "corners in one line", ScreenA, ScreenB, { 0.0f, 0.8f, 0.0f }, { 0.3f, 1.0f, -1.0f } },
        { "eye in the screen's plane", ScreenA, ScreenB, ScreenC, { 0.3f, 1.0f, 0.0f } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eye->A = c.a;
        eye->B = c.b;
        eye->C = c.c;
        eyeObject.GetTransform().SetRotation(rotation);
        EyeAt(c.eye);
        // A quaternion and its negative stand for the same rotation, so the dot product is
        // compared by its absolute value.
        EXPECT_NEAR(std::fabs(glm::dot(eyeObject.GetTransform().Rotation(), rotation)), 1.0f, 1e-6f) << "the camera keeps its rotation";
        ExpectMatrixNear(camera.WorldToCameraMatrix(), view, 0.0f, "the view matrix is kept");
        ExpectMatrixNear(camera.ProjectionMatrix(), projection, 0.0f, "the projection matrix is kept");
    }
}

TEST_F(HalvexPortalPrepareCameraTest, ThirdPersonViewUsesTheCamerasOwnLensHalvedForSplitOutputs)
{
    auto& plugin = portal.AddComponent<HalvexPortalPlugin>();
    struct Case {
        bool sideBySide, anaglyph;
        float widthFactor;
    };
    // Side by side and anaglyph together still halve the width once: the factor is 0.5, not 0.25.
    const Case cases[] = { { false, false, 1.0f }, { true, false, 0.5f }, { false, true, 0.5f }, { true, true, 0.5f } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "side by side " << c.sideBySide << ", anaglyph " << c.anaglyph);
        // The flag is cleared again for each case because the previous pass left it set; without
        // that, EyeAt would take the third-person path and there would be no off-axis projection
        // to replace.
        plugin.dontUpdateCyclop = false;
        EyeAt({ 0.3f, 1.3f, -1.5f });
        ASSERT_TRUE(camera.HasCustomProjection()) << "the off-axis projection is in place first";

        plugin.dontUpdateCyclop = true;
        plugin.isSideBySide = c.sideBySide;
        plugin.isAnaglyph = c.anaglyph;
        eye->UpdateEyeMatrices();
        // The update above leaves a scaled projection on the camera. Resetting it makes the next
        // read return the camera's own lens, and the second update is then compared with that
        // lens.
        camera.ResetProjectionMatrix();
        const Mat4 lens = camera.ProjectionMatrix();
        eye->UpdateEyeMatrices();
        Mat4 expected = lens;
        // Element [0][0] is the horizontal scale. Halving it makes the camera take in twice the
        // width in the same picture, while the height and depth terms stay untouched.
        expected[0][0] *= c.widthFactor;
        ExpectMatrixNear(camera.ProjectionMatrix(), expected, 0.0f, "the camera's own projection, width scaled for the output");
        const Transform& t = eyeObject.GetTransform();
        ExpectMatrixNear(camera.WorldToCameraMatrix(), glm::inverse(Math::TRS(t.Position(), t.Rotation(), Vec3(1.0f))), 1e-6f,
            "the camera's own view from its pose");
    }
}

TEST_F(HalvexPortalPrepareCameraTest, StartTakesTheCameraAndCapturesTheOrigins)
{
    EXPECT_EQ(eye->camera.Get(), &camera) << "the camera on the same object";
    EXPECT_FLOAT_EQ(camera.nearClipPlane, Near) << "the near plane is given to the camera";
    EXPECT_FLOAT_EQ(camera.farClipPlane, Far) << "the far plane is given to the camera";
    EXPECT_TRUE(eye->isInitDone) << "the viewport origin is captured";
    EXPECT_EQ(eye->CameraRectOrigin, (ViewportRect { 0.1f, 0.2f, 0.8f, 0.6f })) << "the start viewport";
    EXPECT_EQ(eye->AOrigin, ScreenA) << "corner A at start";
    EXPECT_EQ(eye->COrigin, ScreenC) << "corner C at start";
    EXPECT_TRUE(d.world.GetLog().Contains("PrepareCamera Enable")) << "enabling is logged";
    eye->SetEnabled(false);
    EXPECT_TRUE(d.world.GetLog().Contains("PrepareCamera Disable")) << "disabling is logged";
}

// Splits the wall and the viewport together: the corners cut a vertical strip of 1.7 / players
// metres, and the viewport gets the matching share. Cases follow one another without unsplitting,
// so results must be worked out from the start values; starting from the previous strip would
// shrink it further. For the last of three the strip runs from 0.28333 to 0.85 and the viewport
// starts at 0.1 + 0.53333.
TEST_F(HalvexPortalPrepareCameraTest, SplitScreenGivesEachPlayerAStripAndItsPartOfTheViewport)
{
    // Start viewport (0.1, 0.2, 0.8, 0.6).
    struct Case {
        const char* name;
        float displayRotation;
        int player, players;
        float ax, bx;
        ViewportRect rect;
    };
    const float third = 1.7f / 3.0f;
    const Case cases[] = {
        { "right half", 0.0f, 1, 2, 0.0f, 0.85f, { 0.5f, 0.2f, 0.4f, 0.6f } },
        { "left half", 0.0f, 0, 2, -0.85f, 0.0f, { 0.1f, 0.2f, 0.4f, 0.6f } },
        { "last of three", 0.0f, 2, 3, -0.85f + 2 * third, -0.85f + 3 * third, { 0.1f + 0.8f / 3 * 2, 0.2f, 0.8f / 3, 0.6f } },
        { "upside down puts player 0 on the right", 180.0f, 0, 2, -0.85f, 0.0f, { 0.5f, 0.2f, 0.4f, 0.6f } },
        { "quarter turn puts player 0 at the bottom", 90.0f, 0, 2, -0.85f, 0.0f, { 0.1f, 0.2f, 0.8f, 0.3f } },
        { "quarter turn back puts player 0 at the top", -90.0f, 0, 2, -0.85f, 0.0f, { 0.1f, 0.5f, 0.8f, 0.3f } },
        { "270 degrees is a quarter turn back", 270.0f, 0, 2, -0.85f, 0.0f, { 0.1f, 0.5f, 0.8f, 0.3f } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // This portal has no plugin component, so the display rotation is supplied through the
        // shared default. It leaves the strip on the wall alone and changes the viewport: 180
        // degrees reverses the order along x, and a quarter turn divides the height, 0.6 / 2 =
        // 0.3, instead of the width.
        HalvexPortalPlugin::SharedOf(d.world).defaultCyclopRotationOffset = { 0.0f, 0.0f, c.displayRotation };
        eye->A.y = 5.0f; // y and z always come back from the start rectangle
        eye->SetSplitScreen(c.player, c.players);
        EXPECT_NEAR(eye->A.x, c.ax, 1e-5f) << "A on the strip's left edge";
        EXPECT_NEAR(eye->C.x, c.ax, 1e-5f) << "C on the strip's left edge";
        EXPECT_NEAR(eye->B.x, c.bx, 1e-5f) << "B on the strip's right edge";
        EXPECT_EQ(eye->A.y, ScreenA.y) << "A's height from the start rectangle";
        EXPECT_EQ(eye->C.y, ScreenC.y) << "C's height from the start rectangle";
        EXPECT_NEAR(camera.rect.x, c.rect.x, 1e-5f) << "viewport x";
        EXPECT_NEAR(camera.rect.y, c.rect.y, 1e-5f) << "viewport y";
        EXPECT_NEAR(camera.rect.width, c.rect.width, 1e-5f) << "viewport width";
        EXPECT_NEAR(camera.rect.height, c.rect.height, 1e-5f) << "viewport height";
    }
    eye->DisableSplitScreen();
    // The comparison is exact, so the start values have to be put back as they were captured;
    // undoing the strip arithmetic could leave rounding errors.
    EXPECT_EQ(eye->A, ScreenA) << "A restored exactly";
    EXPECT_EQ(eye->B, ScreenB) << "B restored exactly";
    EXPECT_EQ(eye->C, ScreenC) << "C restored exactly";
    EXPECT_EQ(camera.rect, (ViewportRect { 0.1f, 0.2f, 0.8f, 0.6f })) << "the start viewport restored exactly";
}

TEST_F(HalvexPortalPrepareCameraTest, PlainStereoGivesBothEyesTheCamerasMatricesAndSplitOutputsLeaveThem)
{
    auto& plugin = portal.AddComponent<HalvexPortalPlugin>();
    struct Case {
        bool sideBySide, anaglyph, eyesSet;
    };
    const Case cases[] = { { false, false, true }, { true, false, false }, { false, true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "side by side " << c.sideBySide << ", anaglyph " << c.anaglyph);
        // After the reset a stereo getter falls back to the camera's own matrix, which hides
        // whether an update has set it. The right eye is therefore given a projection that no
        // update would produce, and it survives exactly when the update leaves the eyes alone.
        camera.ResetStereoViewMatrices();
        camera.ResetStereoProjectionMatrices();
        // A stale eye matrix that a set would replace.
        camera.SetStereoProjectionMatrix(StereoscopicEye::Right, Mat4(5.0f));
        plugin.isSideBySide = c.sideBySide;
        plugin.isAnaglyph = c.anaglyph;
        EyeAt({ 0.3f, 1.1f, -1.4f });
        for (StereoscopicEye e : { StereoscopicEye::Left, StereoscopicEye::Right }) {
            EXPECT_EQ(camera.GetStereoViewMatrix(e), camera.WorldToCameraMatrix()) << "the eye's view is the camera's (set, or the fallback)";
        }
        EXPECT_EQ(camera.GetStereoProjectionMatrix(StereoscopicEye::Left), camera.ProjectionMatrix()) << "the left eye's projection is the camera's";
        // In plain stereo the stale matrix must be gone, so equality is expected to be true. In
        // the split outputs it must still be there, so equality is expected to be false.
        EXPECT_EQ(camera.GetStereoProjectionMatrix(StereoscopicEye::Right) == camera.ProjectionMatrix(), c.eyesSet)
            << "the right eye takes the camera's projection in plain stereo only";
    }
}
