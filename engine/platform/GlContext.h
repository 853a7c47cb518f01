#pragma once

#include "engine/render/RenderContext.h"
#include "engine/render/Renderer.h"

#include <memory>
#include <string>

namespace engine {

// A headless OpenGL 3.3 core context: EGL on Mesa's surfaceless platform
// (software rendering, no display server), made current on the calling
// thread. The renderer draws into framebuffer objects of its own.
class GlContext final : public RenderContext {
public:
    ~GlContext() override;
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Nothing, with an error line naming the failing step, when EGL or GL 3.3 is unavailable.
    static std::unique_ptr<GlContext> CreateHeadless();
    bool MakeCurrent() override;

private:
    GlContext() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Installs the world's renderer on the platform's GL: headless on a
// surfaceless context of its own, windowed on the context the window made
// current; a null renderer needs no context. Null as Renderer::Install.
Renderer* InstallPlatformRenderer(World& world, RendererOptions options);

}
