#pragma once

#include <memory>
#include <string>

namespace engine {

// A headless OpenGL 3.3 core context: EGL on Mesa's surfaceless platform
// (software rendering, no display server), made current on the calling
// thread. The renderer draws into framebuffer objects of its own.
class GlContext {
public:
    ~GlContext();
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;

    // Nothing, with an error line naming the failing step, when EGL or GL 3.3 is unavailable.
    static std::unique_ptr<GlContext> CreateHeadless();
    bool MakeCurrent();

private:
    GlContext() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}
