#pragma once

// The bloom of a camera's post-processing profile: the bright parts of its
// picture, blurred at half resolution and added back over it.

#include "engine/render/GlResources.h"
#include "engine/render/PostProcess.h"

namespace engine {

class GlBloom {
public:
    GlBloom() = default;
    ~GlBloom();
    GlBloom(const GlBloom&) = delete;
    GlBloom& operator=(const GlBloom&) = delete;

    // Links the programs; false (and logged) when one does not build.
    bool Init();
    // Adds the glow of the rectangle x, y, w, h of `target`'s resolved
    // colour back onto it, drawing through `emptyVao`. Returns the draw
    // calls made. Leaves blending, culling and depth testing off and the
    // framebuffer unbound.
    int Apply(const GlTarget& target, int x, int y, int w, int h, const PostProcessProfile& profile, GLuint emptyVao);

private:
    struct Buffer {
        GLuint tex { 0 }, fbo { 0 };
    };
    void Ensure(int width, int height);
    void Release();

    Program bright_, blur_, composite_;
    // Ping-pong buffers of the blur, at half the camera's size.
    Buffer buffers_[2];
    int width_ { 0 }, height_ { 0 };
};

}
