#pragma once

namespace engine {

// A GL context that the platform made for the renderer (the headless
// surfaceless one). The renderer owns it, makes it current before each use
// (two worlds may draw in turn on one thread) and lets it go last, after its
// own GL names; the render layer never makes one itself.
class RenderContext {
public:
    virtual ~RenderContext() = default;
    virtual bool MakeCurrent() = 0;
};

}
