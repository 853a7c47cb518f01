/*
 * Makes an OpenGL context that needs no window and passes it to the renderer. CreateHeadless goes
 * through the EGL steps in order, display, initialisation, API, config and context, and ends by
 * making the context current on the calling thread. A failed step logs its EGL error and returns
 * null, and the destructor then cleans up however far the object got. InstallPlatformRenderer
 * decides whether such a context is needed at all.
 */
#include "engine/platform/GlContext.h"

#include "engine/core/Log.h"

#include <EGL/egl.h> // headless context
#include <EGL/eglext.h> // surfaceless platform

#include <cstdio>
#include <string>

namespace engine {

struct GlContext::Impl {
    EGLDisplay display { EGL_NO_DISPLAY };
    EGLContext context { EGL_NO_CONTEXT };
};

namespace {

// eglGetError reports on the latest EGL call of this thread, so call this directly after the
// failing step, before the destructor makes EGL calls of its own.
void Fail(const char* step)
{
    Log::Error(std::string("[GlContext] ") + step + " failed (EGL error 0x" + [] {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%x", static_cast<unsigned>(eglGetError()));
        return std::string(buf);
    }() + ")");
}

}

GlContext::~GlContext()
{
    if (impl_ && impl_->display != EGL_NO_DISPLAY) {
        // A context that is still current is not freed until it is released, so unbind it before
        // destroying it.
        eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (impl_->context != EGL_NO_CONTEXT) {
            eglDestroyContext(impl_->display, impl_->context);
        }
        // NOTE: the display stays initialised. EGL hands every caller the
        // same surfaceless display, so terminating it would pull it from
        // under the contexts of other worlds still running.
        eglReleaseThread();
    }
}

std::unique_ptr<GlContext> GlContext::CreateHeadless()
{
    auto ctx = std::unique_ptr<GlContext>(new GlContext());
    ctx->impl_ = std::make_unique<Impl>();
    auto& d = *ctx->impl_;

    // Surfaceless Mesa renders in software without a display server; the
    // display takes no native handle.
    d.display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (d.display == EGL_NO_DISPLAY) {
        Fail("eglGetPlatformDisplay(surfaceless)");
        return nullptr;
    }
    EGLint major = 0, minor = 0;
    if (!eglInitialize(d.display, &major, &minor)) {
        Fail("eglInitialize");
        return nullptr;
    }
    // The bound API is per-thread state that starts as OpenGL ES and that eglReleaseThread resets,
    // so it is bound for each new context, ahead of eglCreateContext.
    if (!eglBindAPI(EGL_OPENGL_API)) {
        Fail("eglBindAPI(OpenGL)");
        return nullptr;
    }
    const EGLint configAttribs[] = { EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
        EGL_ALPHA_SIZE, 8, EGL_NONE };
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(d.display, configAttribs, &config, 1, &count) || count < 1) {
        config = nullptr; // contexts without a config are fine when we never make a surface
    }
    const EGLint contextAttribs[] = { EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 3, EGL_CONTEXT_OPENGL_PROFILE_MASK,
        EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE };
    d.context = eglCreateContext(d.display, config, EGL_NO_CONTEXT, contextAttribs);
    if (d.context == EGL_NO_CONTEXT) {
        Fail("eglCreateContext(OpenGL 3.3 core)");
        return nullptr;
    }
    // Both surfaces are EGL_NO_SURFACE there, so the context has no default framebuffer to draw
    // into.
    if (!ctx->MakeCurrent()) {
        return nullptr;
    }
    return ctx;
}

bool GlContext::MakeCurrent()
{
    if (!eglMakeCurrent(impl_->display, EGL_NO_SURFACE, EGL_NO_SURFACE, impl_->context)) {
        Fail("eglMakeCurrent");
        return false;
    }
    return true;
}

Renderer* InstallPlatformRenderer(World& world, RendererOptions options)
{
    std::unique_ptr<GlContext> context;
    // A windowed or null renderer passes an empty pointer on to Install; a headless one stops here
    // when its context fails.
    if (options.headless && !options.nullRenderer) {
        context = GlContext::CreateHeadless();
        if (!context) {
            return nullptr;
        }
    }
    return Renderer::Install(world, options, std::move(context));
}

}
