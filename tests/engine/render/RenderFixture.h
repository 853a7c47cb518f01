/*
 * Gives render tests a world, a renderer without a window, builders for cameras, meshes and
 * lights, and ways to read pixels back. A test adds its objects, steps the driver to draw a frame,
 * then samples the captured picture from the bottom-left. When no graphics context can be made the
 * test is skipped before its body runs.
 */
#pragma once

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/platform/GlContext.h"
#include "engine/render/Renderer.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace engine::testing {

// A world with a headless renderer of a small screen, and helpers that
// build the few objects a render test needs.
class RenderFixture : public ::testing::Test {
protected:
    static constexpr int W = 64;
    static constexpr int H = 48;

    void SetUp() override { InstallRenderer({ .headless = true, .width = W, .height = H }); }

    // The skip macro returns from this helper only, but when called from SetUp it also keeps
    // GoogleTest from running the test body. Bodies can therefore use the renderer without a null
    // check.
    void InstallRenderer(RendererOptions options)
    {
        renderer = InstallPlatformRenderer(driver.world, options);
        if (!renderer) {
            GTEST_SKIP() << "EGL/OpenGL 3.3 could not be initialised headless; no pixels to test";
        }
    }

    // The third argument of the scene is a point to look at, not angles. The position is set first
    // because the direction depends on it.
    Camera& AddCamera(Vec3 position, Vec3 lookAt, Color background = Color(0.0f, 0.0f, 1.0f, 1.0f))
    {
        auto& o = driver.world.CreateObject("Camera");
        o.SetTag("MainCamera");
        o.GetTransform().SetPosition(position);
        o.GetTransform().LookAt(lookAt);
        auto& cam = o.AddComponent<Camera>();
        cam.clearFlags = CameraClearFlags::SolidColor;
        cam.backgroundColor = background;
        return cam;
    }

    MeshRenderer& AddMesh(std::string name, Mesh mesh, std::shared_ptr<Material> material, Vec3 position = Vec3(0.0f))
    {
        auto& o = driver.world.CreateObject(std::move(name));
        o.GetTransform().SetPosition(position);
        o.AddComponent<MeshFilter>().mesh = std::make_shared<Mesh>(std::move(mesh));
        auto& r = o.AddComponent<MeshRenderer>();
        r.SetSharedMaterial(std::move(material));
        return r;
    }

    // No light type is set, so the light keeps its default, and only its angles and strength
    // matter here.
    Light& AddSun(Vec3 eulerDegrees = Vec3(50.0f, -30.0f, 0.0f), float intensity = 1.0f)
    {
        auto& o = driver.world.CreateObject("Sun");
        o.GetTransform().SetEulerAngles(eulerDegrees);
        auto& l = o.AddComponent<Light>();
        l.intensity = intensity;
        return l;
    }

    static std::shared_ptr<Material> Solid(const std::string& shader, Color c)
    {
        auto m = std::make_shared<Material>(shader);
        m->SetColor("_Color", c);
        return m;
    }

    // Screen picture of the last frame.
    Image Frame()
    {
        auto img = renderer->CaptureScreen();
        // A non-fatal check is used because GoogleTest's fatal ones cannot stand in a function
        // that returns a value.
        EXPECT_TRUE(img.has_value()) << "the screen reads back";
        return img ? *img : Image {};
    }

    // A pixel counted from the bottom-left, as screen points are.
    static Color PixelAt(const Image& img, int x, int yFromBottom)
    {
        // Image rows run from the top, so the row is flipped: in a picture 48 high, 0 from the
        // bottom is row 47. Both coordinates must lie inside the picture.
        const uint8_t* p = img.PixelAt(x, img.height - 1 - yFromBottom);
        return { p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f };
    }
    // The default tolerance accepts an error of two 8-bit steps per channel but not three. Alpha
    // counts too.
    static bool Near(Color a, Color b, float tol = 2.5f / 255.0f)
    {
        return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol && std::abs(a.a - b.a) <= tol;
    }
    static std::string Str(Color c) { return "#" + Color::ToHtmlStringRGBA(c); }

    TestDriver driver;
    Renderer* renderer { nullptr };
};

}
