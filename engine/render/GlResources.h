#pragma once

// GL names the backend owns: render targets, uploaded meshes and textures,
// shader programs, and the deferred deletion of names whose asset is gone.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES
#endif
#include <GL/glcorearb.h> // OpenGL 3.3 core entry points, dispatched by libglvnd

#include "engine/core/Math.h"
#include "engine/image/Image.h"
#include "engine/render/Bounds.h"
#include "engine/render/Color.h"

#include <glm/gtc/type_ptr.hpp>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class Mesh;
class RenderTexture;
class Texture;

// Every GL name is made here, owned by its asset's GpuSlot, and handed
// back here when the asset goes, to be deleted on the next frame with the
// context current.
struct GarbageBin {
    std::vector<GLuint> buffers, vertexArrays, textures, framebuffers, renderbuffers;
    // Uploaded textures and render-texture targets alive now (the screen's
    // own targets are not counted), so a leak shows as a count that grows.
    int liveTextures { 0 };
    int liveTargets { 0 };
};
using BinRef = std::weak_ptr<GarbageBin>;

struct GlMesh {
    BinRef bin;
    const GarbageBin* owner { nullptr };
    GLuint vao { 0 }, vbo { 0 }, ibo { 0 };
    struct Sub {
        size_t offset;
        GLsizei count;
        // Local box of the sub-mesh's own vertices (the mesh's bounds cover all of them).
        Bounds bounds;
    };
    std::vector<Sub> subs;
    bool hasNormals { false }, hasUv { false }, hasColors { false };
    ~GlMesh()
    {
        if (auto b = bin.lock()) {
            b->vertexArrays.push_back(vao);
            b->buffers.push_back(vbo);
            b->buffers.push_back(ibo);
        }
    }
};

struct GlTexture {
    BinRef bin;
    const GarbageBin* owner { nullptr };
    GLuint tex { 0 };
    ~GlTexture()
    {
        if (auto b = bin.lock()) {
            b->textures.push_back(tex);
            --b->liveTextures;
        }
    }
};

// A colour + depth target. With multisampling, drawing goes to `drawFbo`
// (multisampled renderbuffers) and Resolve copies into `fbo`'s texture.
struct GlTarget {
    BinRef bin;
    const GarbageBin* owner { nullptr };
    int width { 0 }, height { 0 }, samples { 1 };
    uint64_t version { 0 };
    GLuint fbo { 0 }, colorTex { 0 };
    GLuint drawFbo { 0 }, msColor { 0 }, depth { 0 };
    // Made for a RenderTexture (TargetOf), not for the screen.
    bool counted { false };
    ~GlTarget()
    {
        if (auto b = bin.lock()) {
            if (counted) {
                --b->liveTargets;
            }
            b->framebuffers.push_back(fbo);
            if (drawFbo != fbo) {
                b->framebuffers.push_back(drawFbo);
            }
            b->textures.push_back(colorTex);
            if (msColor) {
                b->renderbuffers.push_back(msColor);
            }
            if (depth) {
                b->renderbuffers.push_back(depth);
            }
        }
    }
};


// A shader program, with their uniform locations cached by name.
struct Program {
    GLuint id { 0 };
    std::unordered_map<std::string, GLint> locations;
    GLint Loc(const char* name)
    {
        auto it = locations.find(name);
        if (it != locations.end()) {
            return it->second;
        }
        GLint l = glGetUniformLocation(id, name);
        locations.emplace(name, l);
        return l;
    }
    void Set(const char* n, int v) { glUniform1i(Loc(n), v); }
    void Set(const char* n, float v) { glUniform1f(Loc(n), v); }
    void Set(const char* n, Vec2 v) { glUniform2f(Loc(n), v.x, v.y); }
    void Set(const char* n, Vec3 v) { glUniform3f(Loc(n), v.x, v.y, v.z); }
    void Set(const char* n, Vec4 v) { glUniform4f(Loc(n), v.x, v.y, v.z, v.w); }
    void Set(const char* n, const Mat4& m) { glUniformMatrix4fv(Loc(n), 1, GL_FALSE, glm::value_ptr(m)); }
    void Set(const char* n, const glm::mat3& m) { glUniformMatrix3fv(Loc(n), 1, GL_FALSE, glm::value_ptr(m)); }
};

// A fragment body without its own #version compiles after the shared
// header and `fsPrelude`.
bool LinkProgram(Program& p, const char* vs, const char* fs, const char* name, const char* fsPrelude = "");
// An RGBA8 texture of the size, filtered linearly and clamped at its edges,
// and a framebuffer drawing into it, left bound.
void MakeColorFramebuffer(int width, int height, GLuint& texture, GLuint& fbo);
Vec3 LinearRgb(Color c);
Vec4 LinearRgba(Color c);

// Uploads and targets of one GL context. Needs that context current.
class GlResources {
public:
    explicit GlResources(int samples);
    ~GlResources();
    GlResources(const GlResources&) = delete;
    GlResources& operator=(const GlResources&) = delete;

    // Deletes the names handed back since the last call.
    void EmptyBin();
    int LiveTextures() const { return bin_->liveTextures; }
    int LiveTargets() const { return bin_->liveTargets; }

    // Targets. A target made or resized here starts transparent black.
    void EnsureTarget(GlTarget& t, int width, int height, uint64_t version);
    void ClearTarget(GlTarget& t, Color c);
    GlTarget* TargetOf(const RenderTexture& rt);
    // Rows flipped to top first; unpremultiplied when asked.
    std::optional<Image> ReadTarget(GlTarget& t, bool unpremultiply);

    // Uploads on first use and after each change; null for an invalid mesh.
    GlMesh* MeshOf(const Mesh& mesh);
    // Uploaded and set up on the scratch unit, which is left active (bind
    // the name to a unit to sample it); white when there is none.
    static constexpr int ScratchTextureUnit = 15;
    GLuint TextureName(const Texture* texture);

    GLuint White() const { return white_; }
    GLuint FlatNormal() const { return flatNormal_; }
    int Samples() const { return samples_; }

private:
    GLuint MakeSolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
    void PrepareMipmapPath();
    void ApplySampler(const Texture& t, bool mipmaps);

    std::shared_ptr<GarbageBin> bin_ { std::make_shared<GarbageBin>() };
    int samples_;
    GLuint white_ { 0 };
    GLuint flatNormal_ { 0 };
};

}
