#pragma once

#include "engine/image/Image.h"
#include "engine/render/RenderContext.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/UiDrawList.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

class MeshRenderer;
class SceneObject;
class World;

// The world's rendering service. `Renderer::Install(world, options)` makes
// one and registers it as the world's Renderer service, whose RenderFrame is
// the frame loop's rendering phase, so every frame draws each enabled
// camera (lowest depth first) into its
// target: a RenderTexture, or the screen (an off-screen framebuffer of
// options.width x options.height, copied to the window's framebuffer when
// there is a window). Windowed, the caller has made a GL 3.3 core context
// current first (SdlWindow does) and presents after the frame; headless
// (options.headless) the platform hands over a surfaceless EGL context on
// Mesa (`InstallPlatformRenderer` in engine/platform/GlContext.h does both
// cases). With options.nullRenderer nothing touches GL: same API, blank
// pictures, for tests that need no pixels. Meshes, lights and cameras
// register themselves while enabled; the UI submits one UiDrawList per
// canvas per frame with SubmitUi (lists are dropped after the frame). A
// capture asked with RequestScreenCapture is delivered right after the
// frame's drawing, UI included; CaptureScreen reads the last drawn frame at
// once (for end-of-frame routines and headless tools).
struct RendererOptions {
    bool headless { false };
    bool nullRenderer { false };
    int width { 1080 };
    int height { 1920 };
    // 1 turns multisampling off.
    int msaaSamples { 4 };
    // Shadow map side for the main directional light; 0 turns shadows off.
    int shadowMapSize { 2048 };
};

class Renderer {
public:
    // Null (with an error line) when no GL context can be had, or when a
    // headless renderer gets no context; a null renderer never fails.
    static Renderer* Install(World& world, RendererOptions options, std::unique_ptr<RenderContext> context = nullptr);
    static Renderer* Of(World& world);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool IsNull() const;
    bool IsHeadless() const { return options_.headless; }
    // "OpenGL 3.3 (Core Profile) Mesa ..." as the driver gives it, or "Null".
    const std::string& DeviceVersion() const;

    // Screen.
    int ScreenWidth() const { return options_.width; }
    int ScreenHeight() const { return options_.height; }
    void Resize(int width, int height);

    // One frame: cameras, then camera UI lists in their passes, then
    // overlay UI lists, then pending captures. The frame loop's rendering phase.
    void RenderFrame();

    // UI.
    void SubmitUi(UiDrawList list);

    // Warm-up. Uploads the mesh and textures of `part` and draws each of its
    // materials once out of sight, shown or not, so the driver has compiled
    // the programs they need: the first frame that shows it then costs no
    // more than a later one. Call it while the part is still hidden; a
    // large model can be warmed a few parts a frame. The null renderer
    // does nothing.
    void WarmUp(MeshRenderer& part);
    // The same for every mesh renderer under `model`, at once.
    void WarmUp(const SceneObject& model);

    // Read-back.
    void RequestScreenCapture(std::function<void(const Image&)> callback);
    // Display 0 is the screen; another connected display's picture once a
    // camera has drawn it (none until then, or for a display not connected).
    std::optional<Image> CaptureScreen(int display = 0);
    std::optional<Image> ReadPixels(const RenderTexture& texture);

    // Pictures on the GPU now: uploaded textures, and the targets of render
    // textures that were drawn into or sampled. A texture or render texture
    // that is released drops out at once. The null renderer counts nothing.
    struct GpuCounts {
        int textures { 0 };
        int renderTargets { 0 };
    };
    GpuCounts Counts() const;

    // Draw calls of the last frame (meshes, lines, UI batches).
    int LastDrawCalls() const { return lastDrawCalls_; }

    class Backend;

private:
    Renderer(World& world, RendererOptions options, std::unique_ptr<Backend> backend);

    World& world_;
    RendererOptions options_;
    std::unique_ptr<Backend> backend_;
    std::vector<UiDrawList> uiLists_;
    std::vector<std::function<void(const Image&)>> captures_;
    int lastDrawCalls_ { 0 };
};

}
