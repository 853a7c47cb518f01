/*
 * Renders portal eye cameras without a window and judges the pictures by their pixels. The first
 * fixture sets up one eye by hand in front of a turned wall, moves the head and expects the wall's
 * panel to fill the viewport each time. The second builds a whole portal rig for each output
 * layout, steps the world, saves the picture and takes the rig down again, so the layouts share
 * the scene but not their cameras.
 */
#include "../../../../engine/render/RenderFixture.h"

#include "PortalRig.h"

#include "Tracking/HalvexPortal/Scripts/Config/HalvexPortalVariables.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"
#include "Tracking/HalvexPortal/Scripts/Plugin/HalvexPortalPrepareCamera.h"
#include "Tracking/StereoscopicRendererManager.h"

#include "engine/image/ImageCodec.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

#include <filesystem>

namespace {

using namespace engine;
using Orvalis::HalvexPortalPrepareCamera;

// A red panel exactly on a wall turned 40 degrees and tilted 30, seen through
// an eye camera under a head that moves: the renderer alone brings the eye up
// to date, so the panel fills the eye's viewport whatever the head does.
class HalvexPortalEyeRenderTest : public engine::testing::RenderFixture {
protected:
    static constexpr int Width = 80;
    static constexpr int Height = 60;

    void SetUp() override
    {
        InstallRenderer({ .headless = true, .width = Width, .height = Height, .msaaSamples = 1, .shadowMapSize = 0 });
        if (!renderer) {
            return;
        }
        // The portal itself is moved and turned, so an eye that took its corners as world
        // coordinates would miss the panel.
        portal.GetTransform().SetPosition({ 1.0f, 0.0f, 2.0f });
        portal.GetTransform().SetRotation(Math::Euler(0.0f, -20.0f, 0.0f));
        const Quat turn = Math::Euler(30.0f, 40.0f, 0.0f);
        // Lower left, lower right and upper left corner of a 1.7 by 1.0 rectangle in the portal's
        // frame. The fourth corner follows from these three.
        const Vec3 a = centre + turn * Vec3(-0.85f, -0.5f, 0.0f);
        const Vec3 b = centre + turn * Vec3(0.85f, -0.5f, 0.0f);
        const Vec3 c = centre + turn * Vec3(-0.85f, 0.5f, 0.0f);
        // The viewer stands on the wall's negative z side, which is why the head positions in the
        // test have a negative z.
        inFront = turn * Vec3(0.0f, 0.0f, -1.0f);

        auto& panel = AddMesh("Panel", Mesh::Quad(1.0f), Solid("Unlit", { 1, 0, 0, 1 }));
        // The unit quad goes through the portal's transform into world space and is scaled to 1.7
        // by 1.0, so it covers the same rectangle as the eye's three corners.
        panel.Owner().GetTransform().SetPosition(portal.GetTransform().TransformPoint(centre));
        panel.Owner().GetTransform().SetRotation(portal.GetTransform().Rotation() * turn);
        panel.Owner().GetTransform().SetLocalScale({ 1.7f, 1.0f, 1.0f });
        // A small box between the wall and the viewer, which parallax moves.
        auto& box = AddMesh("Box", Mesh::Cube(0.12f), Solid("Unlit", { 0, 1, 0, 1 }));
        box.Owner().GetTransform().SetPosition(portal.GetTransform().TransformPoint(centre + inFront * 0.4f));

        auto& eyeObject = head.CreateChild("0-L");
        camera = &eyeObject.AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color(0, 0, 1, 1);
        // On 80 by 60 pixels this starts at 8 and 6 and spans 64 by 48. The border around it is
        // where the test looks for pixels that must stay untouched.
        camera->rect = { 0.1f, 0.1f, 0.8f, 0.8f };
        auto& eye = eyeObject.AddComponent<HalvexPortalPrepareCamera>();
        eye.A = a;
        eye.B = b;
        eye.C = c;
        eye.PortalOrigin = &portal;
        eye.NearPlane = 0.05f;
        eye.FarPlane = 20.0f;
    }

    void HeadAt(Vec3 inWallFrame)
    {
        head.GetTransform().SetLocalPosition(centre + Math::Euler(30.0f, 40.0f, 0.0f) * inWallFrame);
        // The head is also turned away from the wall. Only the eye's position may shape the
        // picture, since the three corners fix what it has to show.
        head.GetTransform().SetLocalRotation(Math::Euler(15.0f, -35.0f, 10.0f));
    }

    const Vec3 centre { 0.2f, 1.4f, 0.3f };
    Vec3 inFront { 0.0f };
    // The head is created as a child of the portal, so the portal has to be declared first.
    SceneObject& portal { driver.world.CreateObject("Portal") };
    SceneObject& head { portal.CreateChild("Cyclop") };
    Camera* camera { nullptr };
};

}

TEST_F(HalvexPortalEyeRenderTest, PanelOnATurnedTiltedWallFillsTheEyesViewportAsTheHeadMoves)
{
    const Color red { 1, 0, 0, 1 };
    // Viewport pixels: x 8..71, y 6..53.
    const int x0 = 8, y0 = 6, x1 = 71, y1 = 53;
    std::optional<Image> previous;
    // One head straight in front of the wall, one to the right and closer, one to the left and
    // further back. Off centre, a symmetrical view could not match the wall's edges.
    const Vec3 heads[] = { { 0.0f, 0.0f, -1.5f }, { 0.35f, -0.2f, -1.1f }, { -0.5f, 0.3f, -2.0f } };
    for (const Vec3& h : heads) {
        SCOPED_TRACE(::testing::Message() << "head at " << h.x << ", " << h.y << ", " << h.z << " in the wall's frame");
        HeadAt(h);
        driver.Step();
        Image frame = Frame();
        // Within a pixel of each corner of the viewport the panel shows.
        const int corners[4][2] = { { x0 + 1, y0 + 1 }, { x1 - 1, y0 + 1 }, { x0 + 1, y1 - 1 }, { x1 - 1, y1 - 1 } };
        for (const auto& corner : corners) {
            Color seen = PixelAt(frame, corner[0], corner[1]);
            EXPECT_TRUE(Near(seen, red)) << "the panel reaches the viewport's corner at " << corner[0] << ", " << corner[1] << ": " << Str(seen);
        }
        // The corners alone would miss a gap elsewhere, so the whole viewport is searched for the
        // blue clear colour. Looking for blue and not for missing red lets the green box cover
        // part of the panel.
        int background = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                background += Near(PixelAt(frame, x, y), Color(0, 0, 1, 1)) ? 1 : 0;
            }
        }
        EXPECT_EQ(background, 0) << "no background shows inside the viewport: the wall is the whole picture";
        // Black here shows that the camera's blue clear stays inside its viewport.
        EXPECT_TRUE(Near(PixelAt(frame, x0 - 2, y0 - 2), Color(0, 0, 0, 1))) << "nothing is drawn outside the viewport";
        // The panel looks the same from every head position, so without the box an eye that never
        // moved could pass. The first head has no earlier picture to compare with.
        if (previous) {
            EXPECT_NE(frame.pixels, previous->pixels) << "the box in front of the wall moves in the picture as the head moves";
        }
        previous = std::move(frame);
    }
}

namespace {

// The whole portal renderer on a small window into a lit scene: the plugin's
// eye cameras behind a 1.6 m x 0.9 m wall, and the stereo manager for the
// anaglyph. Each output is written to the build folder for a person to look at.
class PortalOutputTest : public engine::testing::RenderFixture {
protected:
    void SetUp() override
    {
        InstallRenderer({ .headless = true, .width = 320, .height = 180, .msaaSamples = 1, .shadowMapSize = 0 });
    }

    // Renders one layout and returns the picture. The rig, template and stereo objects made here
    // are destroyed before it returns, so a later call finds just the scene.
    Image Render(bool sideBySide, bool anaglyph, const char* file)
    {
        driver.world.GetLog().SetCapture(true);
        PortalTesting::PortalRig rig { driver.world };
        rig.config.wallsParams = { { 0, "W", -0.8f, 0.85f, 0, 0.8f, 0.85f, 0, -0.8f, 1.75f, 0 } };
        rig.config.isSideBySide = sideBySide;
        rig.config.isAnaglyph = anaglyph;
        rig.config.portalConf.emplace();
        // The "-L" eye sits at minus half the distance, so a negative value puts it at x +0.06 and
        // the "-R" eye at -0.06.
        rig.config.portalConf->InterocularDistance = -0.12f;
        rig.config.portalConf->PortalScreenWidth = 320;
        rig.config.portalConf->PortalScreenHeight = 180;
        // The cyclop follows the head only when the world has a hub; without it the eyes would not
        // reach the head position set below.
        rig.root.AddComponent<Orvalis::HalvexPortalNetwork>();
        rig.head.GetTransform().SetPosition({ 0.25f, 1.4f, -1.2f });
        auto& lens = driver.world.CreateObject("Template").AddComponent<Camera>();
        lens.clearFlags = CameraClearFlags::SolidColor;
        lens.backgroundColor = Color(0.08f, 0.08f, 0.1f, 1.0f);
        auto& plugin = rig.Init(&lens);
        plugin.NearPlane = 0.05f;
        Orvalis::HalvexPortalVariables::Of(driver.world).isInitDone = true;
        Camera* post = nullptr;
        StereoscopicRendererManager* stereo = nullptr;
        if (anaglyph) {
            post = &driver.world.CreateObject("PostProcess").AddComponent<Camera>();
            post->depth = 10.0f;
            post->clearFlags = CameraClearFlags::SolidColor;
            stereo = &driver.world.CreateObject("Stereo").AddComponent<StereoscopicRendererManager>();
            stereo->renderMode = StereoscopicRendererManager::StereoscopicMode::AnaglyphRedBlue;
            stereo->postProdCamera = post;
        }
        // The hub is found while the world steps, so several steps run before the picture is read.
        driver.Step(3);
        Image frame = Frame();
        std::filesystem::create_directories(std::filesystem::path(VORDI_BINARY_DIR) / "portal-output");
        EXPECT_TRUE(ImageCodec::WritePng(frame, std::filesystem::path(VORDI_BINARY_DIR) / "portal-output" / file)) << "the picture is written";
        // The picture has been read by now. Cameras left behind would draw into the next layout's
        // output.
        for (auto* o : { &rig.root, &rig.head, &lens.Owner() }) {
            driver.world.Destroy(*o);
        }
        if (stereo) {
            driver.world.Destroy(stereo->Owner());
            driver.world.Destroy(post->Owner());
        }
        driver.Step();
        return frame;
    }

    // The objects stand behind the wall at different depths, z 0.6, 2 and 3, so the two eyes see
    // them shifted by different amounts.
    void BuildScene()
    {
        AddSun({ 40.0f, -30.0f, 0.0f });
        AddMesh("Floor", Mesh::Plane(6.0f), Solid("Standard", { 0.45f, 0.45f, 0.5f, 1 }), { 0.0f, 0.0f, 2.0f });
        AddMesh("Near cube", Mesh::Cube(0.35f), Solid("Standard", { 0.9f, 0.9f, 0.9f, 1 }), { -0.3f, 1.1f, 0.6f });
        AddMesh("Far sphere", Mesh::Sphere(0.5f), Solid("Standard", { 0.95f, 0.8f, 0.2f, 1 }), { 0.5f, 1.2f, 2.0f });
        AddMesh("Deep cube", Mesh::Cube(0.6f), Solid("Standard", { 0.3f, 0.5f, 0.9f, 1 }), { -0.9f, 0.5f, 3.0f });
    }
};

// Columns of the picture whose pixels differ from the background.
int ColumnsDrawn(const Image& img, int x0, int x1)
{
    int drawn = 0;
    for (int x = x0; x < x1; ++x) {
        for (int y = 0; y < img.height; ++y) {
            const uint8_t* p = img.PixelAt(x, y);
            // The template's clear colour has red 0.08 and blue 0.1, about 20 and 26 as bytes, and
            // a difference of up to 8 still counts as background. One differing pixel is enough to
            // count the column.
            if (std::abs(p[0] - 20) > 8 || std::abs(p[2] - 26) > 8) {
                ++drawn;
                break;
            }
        }
    }
    return drawn;
}

}

TEST_F(PortalOutputTest, MonoSideBySideAndAnaglyphOutputsShowTheScene)
{
    if (!renderer) {
        return;
    }
    BuildScene();
    Image mono = Render(false, false, "mono.png");
    Image sideBySide = Render(true, false, "side-by-side.png");
    Image anaglyph = Render(false, true, "anaglyph.png");

    EXPECT_GT(ColumnsDrawn(mono, 0, 320), 300) << "mono: the left eye fills the output";
    // Each half has 160 columns, so up to 19 may stay undrawn. An eye missing from its half would
    // fall far below the limit.
    EXPECT_GT(ColumnsDrawn(sideBySide, 0, 160), 140) << "side by side: the left eye's half shows the scene";
    EXPECT_GT(ColumnsDrawn(sideBySide, 160, 320), 140) << "side by side: the right eye's half shows the scene";
    EXPECT_NE(mono.pixels, sideBySide.pixels) << "the two layouts differ";
    // Where the eyes disagree the anaglyph shows pure-ish red or cyan fringes.
    int fringes = 0;
    // Walks over pixels of four bytes. Green near blue but far from red marks a fringe: (200, 40,
    // 50) counts, grey (120, 120, 120) does not.
    for (size_t i = 0; i + 3 < anaglyph.pixels.size(); i += 4) {
        int r = anaglyph.pixels[i], g = anaglyph.pixels[i + 1], b = anaglyph.pixels[i + 2];
        fringes += (std::abs(r - g) > 60 && std::abs(g - b) < 40) ? 1 : 0;
    }
    EXPECT_GT(fringes, 100) << "the anaglyph mixes two different eyes into red and cyan";
}
