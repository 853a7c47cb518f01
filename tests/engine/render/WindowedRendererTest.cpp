#include "engine/core/World.h"
#include "engine/platform/GlContext.h"
#include "engine/platform/SdlWindow.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace engine {

// The window path: the renderer draws with the window's current context and
// copies its screen target into the window's framebuffer. SDL's offscreen
// driver gives a real GL window without a display server.
TEST(WindowedRenderer, DrawsThroughTheWindowContext)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    // NOTE: a headless context keeps Mesa's driver loaded after SDL shuts
    // its display down, so the sanitizer can still name (and the
    // suppressions match) what the driver leaks.
    auto pin = GlContext::CreateHeadless();
    TestDriver driver;
    auto window = SdlWindow::Open("render test", 32, 24);
    if (!window) {
        GTEST_SKIP() << "no GL 3.3 window could be opened with SDL's offscreen driver";
    }
    Renderer* r = Renderer::Install(driver.world, { .headless = false, .width = 32, .height = 24 });
    ASSERT_NE(r, nullptr) << "the renderer uses the window's current context";
    auto& cam = driver.world.CreateObject("Cam").AddComponent<Camera>();
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = { 0, 1, 0, 1 };
    driver.Step();
    window->Present();
    auto img = r->CaptureScreen();
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->PixelAt(16, 12)[1], 255) << "the frame was drawn with the window's context";
    EXPECT_FALSE(r->IsHeadless());
}

}
