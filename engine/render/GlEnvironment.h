#pragma once

// The image-based lighting of the lit shaders: the procedural studio (a
// neutral room with a few large soft boxes) drawn into a cube map, then
// filtered the split-sum way into a specular mip chain (one roughness per
// mip), a diffuse irradiance cube and a BRDF lookup table.

#include "engine/render/GlResources.h"
#include "engine/render/RenderSettings.h"

namespace engine {

class GlEnvironment {
public:
    GlEnvironment() = default;
    ~GlEnvironment();
    GlEnvironment(const GlEnvironment&) = delete;
    GlEnvironment& operator=(const GlEnvironment&) = delete;

    // Links the bake programs; false (and logged) when one does not build.
    bool Init();
    // Bakes the maps for `env`, unless they already show it. Leaves the
    // draw framebuffer unbound and the viewport changed.
    void Ensure(const Environment& env);

    GLuint Specular() const { return specular_; }
    GLuint Irradiance() const { return irradiance_; }
    GLuint BrdfLut() const { return brdfLut_; }
    // The mip that holds roughness 1.
    float MaxLod() const { return static_cast<float>(SpecularMips - 1); }
    // How long the last bake took, in seconds (0 before the first).
    double BakeSeconds() const { return bakeSeconds_; }

    // Small on purpose: the bake runs at start-up on a software rasteriser.
    static constexpr int SourceSize = 128;
    static constexpr int SpecularSize = 128;
    static constexpr int SpecularMips = 5;
    static constexpr int IrradianceSize = 16;
    static constexpr int LutSize = 32;

private:
    void Bake(const Environment& env);
    // Draws `program` once per face into `cube`'s `mip`, with `setup` run
    // after the program is bound.
    template <typename Setup>
    void DrawFaces(Program& program, GLuint cube, int size, int mip, Setup setup);

    Program room_, prefilter_, irradianceProgram_, brdf_;
    GLuint source_ { 0 }, specular_ { 0 }, irradiance_ { 0 }, brdfLut_ { 0 };
    GLuint fbo_ { 0 }, vao_ { 0 };
    bool baked_ { false };
    Environment bakedFor_;
    double bakeSeconds_ { 0.0 };
};

}
