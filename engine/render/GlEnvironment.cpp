/*
 * Bakes image-based lighting from an Environment: it draws a room into a cube map, filters that
 * into specular and irradiance cubes, and fills a BRDF table. Init links the programs and
 * allocates the textures once, and must succeed before Ensure is called. Ensure runs Bake only
 * when the settings differ from those last baked. Bakes redraw into the same textures, so the
 * names the getters return stay valid from one bake to the next.
 */
#include "engine/render/GlEnvironment.h"

#include "engine/core/Log.h"
#include "engine/render/GlShaders.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

namespace engine {

namespace {

// Allocates the storage without filling it, and leaves the new cube bound, which Init relies on.
GLuint MakeCube(int size, bool mipmapped)
{
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_CUBE_MAP, tex);
    int levels = 1;
    if (mipmapped) {
        // Counts the halvings down to 1: size 128 passes through 64, 32, 16, 8, 4 and 2 to 1,
        // which makes 8 levels.
        for (int s = size; s > 1; s /= 2) {
            ++levels;
        }
    }
    for (int level = 0; level < levels; ++level) {
        const int side = std::max(1, size >> level);
        for (int face = 0; face < 6; ++face) {
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, level, GL_RGB16F, side, side, 0, GL_RGB, GL_FLOAT, nullptr);
        }
    }
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, levels - 1);
    return tex;
}

// Decides whether a bake can be reused. The comparison is exact, so the smallest change of a value
// bakes again. A new setting that alters the room has to be compared here too, or Ensure would
// keep the old maps.
bool SameEnvironment(const Environment& a, const Environment& b)
{
    auto same = [](Color x, Color y) { return x.r == y.r && x.g == y.g && x.b == y.b; };
    return same(a.zenithColor, b.zenithColor) && same(a.horizonColor, b.horizonColor) && same(a.groundColor, b.groundColor)
        && a.exposure == b.exposure && a.studioPanels == b.studioPanels;
}

}

GlEnvironment::~GlEnvironment()
{
    for (auto* p : { &room_, &prefilter_, &irradianceProgram_, &brdf_ }) {
        if (p->id) {
            glDeleteProgram(p->id);
        }
    }
    // GL ignores the name 0 in these deletes, so textures that Init never reached do no harm.
    GLuint textures[] { source_, specular_, irradiance_, brdfLut_ };
    glDeleteTextures(4, textures);
    glDeleteFramebuffers(1, &fbo_);
    glDeleteVertexArrays(1, &vao_);
}

bool GlEnvironment::Init()
{
    // The first program that fails ends the chain, before any texture, framebuffer or vertex array
    // is created.
    if (!LinkProgram(room_, glsl::SkyVertex, glsl::StudioRoomFragment, "Studio room", glsl::Bake)
        || !LinkProgram(prefilter_, glsl::SkyVertex, glsl::PrefilterFragment, "Specular filter", glsl::Bake)
        || !LinkProgram(irradianceProgram_, glsl::SkyVertex, glsl::IrradianceFragment, "Irradiance filter", glsl::Bake)
        || !LinkProgram(brdf_, glsl::SkyVertex, glsl::BrdfLutFragment, "BRDF table", glsl::Bake)) {
        return false;
    }
    glGenFramebuffers(1, &fbo_);
    glGenVertexArrays(1, &vao_);
    source_ = MakeCube(SourceSize, true);
    // The cube is still bound after MakeCube, so the level limit set next applies to it. That call
    // has to stay ahead of the next MakeCube, which binds another cube.
    specular_ = MakeCube(SpecularSize, true);
    // Only the first mips of the specular chain are filled and read.
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, SpecularMips - 1);
    irradiance_ = MakeCube(IrradianceSize, false);
    glGenTextures(1, &brdfLut_);
    glBindTexture(GL_TEXTURE_2D, brdfLut_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RG16F, LutSize, LutSize, 0, GL_RG, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Lets filtering blend across the edges of cube faces. Without it seams would show, most of
    // all in the small mips and the 16-texel irradiance cube. This is context-wide state, not a
    // setting of one texture.
    glEnable(GL_TEXTURE_CUBE_MAP_SEAMLESS);
    return true;
}

void GlEnvironment::Ensure(const Environment& env)
{
    // The flag covers the first call, when bakedFor_ holds only default values that could happen
    // to equal env.
    if (baked_ && SameEnvironment(env, bakedFor_)) {
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    Bake(env);
    bakeSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    baked_ = true;
    bakedFor_ = env;
    char line[96];
    std::snprintf(line, sizeof line, "[Renderer] studio lighting baked in %.0f ms", bakeSeconds_ * 1e3);
    Log::Info(line);
}

// The caller must have bound fbo_ and vao_ already, since this only swaps the attached face.
// Uniforms set by `setup` last for all six faces, so it runs once, while uFace changes with each
// draw. `size` must be the side of that `mip`, because the viewport is taken from it.
template <typename Setup>
void GlEnvironment::DrawFaces(Program& program, GLuint cube, int size, int mip, Setup setup)
{
    glUseProgram(program.id);
    setup();
    glViewport(0, 0, size, size);
    for (int face = 0; face < 6; ++face) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, cube, mip);
        program.Set("uFace", face);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
}

// The order of the passes matters: the second and third sample the cube that the first one draws.
void GlEnvironment::Bake(const Environment& env)
{
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    // A colour mask left by earlier drawing would otherwise keep channels out of the maps.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glBindVertexArray(vao_);

    // Pass 1: the room itself, with its mips for filtered sampling below.
    DrawFaces(room_, source_, SourceSize, 0, [&] {
        room_.Set("uEnvZenith", LinearRgb(env.zenithColor));
        room_.Set("uEnvHorizon", LinearRgb(env.horizonColor));
        room_.Set("uEnvGround", LinearRgb(env.groundColor));
        room_.Set("uEnvPanels", env.studioPanels);
        room_.Set("uEnvExposure", env.exposure);
    });
    // The room's cube stays bound to unit 0 through passes 2 and 3, which is why both set uSource
    // to 0. The mips are rebuilt at every bake, as drawing changes level 0 alone and the filters
    // would otherwise read stale smaller levels.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_CUBE_MAP, source_);
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);

    // Pass 2: one GGX-filtered mip per roughness step, read from the room's mips.
    for (int mip = 0; mip < SpecularMips; ++mip) {
        // Five mips give roughness 0, 0.25, 0.5, 0.75 and 1 at sides 128, 64, 32, 16 and 8.
        // Roughness times MaxLod() leads back to the mip: 0.5 * 4 is mip 2. SpecularMips must stay
        // above 1, or this divides by zero.
        const float roughness = static_cast<float>(mip) / static_cast<float>(SpecularMips - 1);
        DrawFaces(prefilter_, specular_, std::max(1, SpecularSize >> mip), mip, [&] {
            prefilter_.Set("uSource", 0);
            prefilter_.Set("uRoughness", roughness);
            prefilter_.Set("uSourceSize", static_cast<float>(SourceSize));
        });
    }

    // Pass 3: the cosine-weighted irradiance for diffuse light.
    DrawFaces(irradianceProgram_, irradiance_, IrradianceSize, 0, [&] { irradianceProgram_.Set("uSource", 0); });

    // Pass 4: the BRDF's scale and bias by view angle and roughness.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, brdfLut_, 0);
    glUseProgram(brdf_.id);
    glViewport(0, 0, LutSize, LutSize);
    glDrawArrays(GL_TRIANGLES, 0, 3);

    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // These are switched on whatever their state was before the bake, while blending and the
    // scissor test stay off.
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
}

}
