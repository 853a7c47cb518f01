#pragma once

#include "engine/image/Image.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Camera;
class MeshRenderer;
class RenderRegistry;
class RenderSettings;

// What draws a frame: GL, or nothing at all for the null renderer.
class Renderer::Backend {
public:
    virtual ~Backend() = default;
    virtual bool IsNull() const = 0;
    virtual const std::string& Version() const = 0;
    virtual void Resize(int width, int height) = 0;
    // Returns the number of draw calls.
    virtual int Draw(World& world, const std::vector<UiDrawList>& ui) = 0;
    // The last picture of display `index`; none when that display was not drawn.
    virtual std::optional<Image> ReadScreen(int index) = 0;
    virtual std::optional<Image> ReadTexture(const RenderTexture& texture) = 0;
    // Uploads what these renderers draw with and prepares their programs, drawing nowhere visible.
    virtual void WarmUp(World& world, const std::vector<MeshRenderer*>& renderers) = 0;
    virtual Renderer::GpuCounts Counts() const = 0;
};

// Whether the camera draws this frame: into its texture, or onto a display
// that is connected.
bool DrawsToConnectedTarget(World& world, const Camera& camera);

// Makes the GL backend on `context` (headless) or on the current context
// (windowed); null (after an error line) when GL cannot start.
std::unique_ptr<Renderer::Backend> CreateGlBackend(const RendererOptions& options, std::unique_ptr<RenderContext> context);

}
