/*
 * Builds the glow in six draws: a bright pass into a half-size buffer, four blur draws bouncing
 * between two buffers, and one additive draw onto the target. Apply drives it all and calls
 * Ensure, which goes through Release to rebuild the buffers only when the half size changes. Init
 * must have linked the programs before Apply runs.
 */
#include "engine/render/GlBloom.h"

#include "engine/render/GlShaders.h"

#include <algorithm>

namespace engine {

GlBloom::~GlBloom()
{
    Release();
    for (auto* p : { &bright_, &blur_, &composite_ }) {
        if (p->id) {
            glDeleteProgram(p->id);
        }
    }
}

bool GlBloom::Init()
{
    return LinkProgram(bright_, glsl::PostVertex, glsl::BloomBrightFragment, "BloomBright") && LinkProgram(blur_, glsl::PostVertex, glsl::BloomBlurFragment, "BloomBlur")
        && LinkProgram(composite_, glsl::PostVertex, glsl::BloomCompositeFragment, "BloomComposite");
}

void GlBloom::Release()
{
    for (auto& b : buffers_) {
        if (b.fbo) {
            glDeleteFramebuffers(1, &b.fbo);
        }
        if (b.tex) {
            glDeleteTextures(1, &b.tex);
        }
        // Zeroed names keep a later Release, such as the destructor's, from deleting the same
        // objects twice.
        b = {};
    }
    width_ = height_ = 0;
}

void GlBloom::Ensure(int width, int height)
{
    // The sizes compared are the halved ones, so cameras 800 and 801 wide share the same 400-wide
    // buffers.
    if (width == width_ && height == height_) {
        return;
    }
    Release();
    for (auto& b : buffers_) {
        MakeColorFramebuffer(width, height, b.tex, b.fbo);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    width_ = width;
    height_ = height;
}

int GlBloom::Apply(const GlTarget& target, int x, int y, int w, int h, const PostProcessProfile& profile, GLuint emptyVao)
{
    // Returns before any GL state is touched, and keeps zero out of the divisions by the target's
    // size below.
    if (profile.bloomIntensity <= 0.0f || w <= 0 || h <= 0 || target.width <= 0 || target.height <= 0) {
        return 0;
    }
    // A rectangle one pixel wide halves to 0, so the size is held at 1 or more.
    const int bw = std::max(1, w / 2), bh = std::max(1, h / 2);
    Ensure(bw, bh);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    glBindVertexArray(emptyVao);
    glActiveTexture(GL_TEXTURE0);
    int calls = 0;

    // The bright pass, from the camera's rectangle of the target.
    glBindFramebuffer(GL_FRAMEBUFFER, buffers_[0].fbo);
    glViewport(0, 0, bw, bh);
    glUseProgram(bright_.id);
    bright_.Set("uSource", 0);
    // The rectangle as fractions of the target: x 960 and w 960 in a 1920-wide target give 0.5 and
    // 0.5.
    bright_.Set("uRect", Vec4(float(x) / target.width, float(y) / target.height, float(w) / target.width, float(h) / target.height));
    bright_.Set("uThreshold", profile.bloomThreshold);
    glBindTexture(GL_TEXTURE_2D, target.colorTex);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++calls;

    // Two rounds of a horizontal then a vertical blur; the second round
    // reaches twice as far, so the glow falls off smoothly.
    glUseProgram(blur_.id);
    blur_.Set("uSource", 0);
    const float radius = std::max(profile.bloomRadius, 0.0f);
    for (float reach : { 1.0f, 2.0f }) {
        for (int pass = 0; pass < 2; ++pass) {
            // Pass 0 reads buffer 0 and writes 1, pass 1 goes back, so no draw samples the texture
            // it writes. Each round therefore ends in buffer 0, which the composite reads.
            const Buffer& from = buffers_[pass];
            const Buffer& to = buffers_[1 - pass];
            glBindFramebuffer(GL_FRAMEBUFFER, to.fbo);
            // The step is in texture coordinates: radius 2 at bw 400 gives 0.005 in the first
            // round and 0.01 in the second.
            Vec2 step = pass == 0 ? Vec2(reach * radius / bw, 0.0f) : Vec2(0.0f, reach * radius / bh);
            blur_.Set("uStep", step);
            glBindTexture(GL_TEXTURE_2D, from.tex);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++calls;
        }
    }

    // The glow added over the camera's rectangle, the target's alpha kept.
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(x, y, w, h);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    glUseProgram(composite_.id);
    composite_.Set("uSource", 0);
    composite_.Set("uIntensity", profile.bloomIntensity);
    glBindTexture(GL_TEXTURE_2D, buffers_[0].tex);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++calls;

    glDisable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, 0);
    // Depth writes come back on because glClear obeys the depth mask too.
    glDepthMask(GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return calls;
}

}
