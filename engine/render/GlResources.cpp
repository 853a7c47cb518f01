/*
 * Creates, fills and frees the GL objects behind meshes, textures and render targets, and compiles
 * shader programs. Assets are looked up lazily: MeshOf, TextureName and TargetOf read the asset's
 * GPU slot, compare its owner and version with the current ones, and upload or rebuild when they
 * differ. A record belongs to one GlResources through a weak link to its bin, and a dying record
 * puts its GL names there until EmptyBin deletes them. The functions bind textures, buffers and
 * framebuffers as they work, so callers must expect changed bindings and need the same context
 * current throughout.
 */
#include "engine/render/GlResources.h"

#include "engine/core/Log.h"
#include "engine/render/GlShaders.h"
#include "engine/image/ImageCodec.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Returns 0 on failure, after logging the driver's message and deleting the shader, so a caller
// tests only for zero.
GLuint Compile(GLenum type, const char* source, const char* name, const char* prelude)
{
    GLuint s = glCreateShader(type);
    // Bodies without their own #version get the shared header in front.
    const char* parts[] { glsl::Version, glsl::Common, prelude, source };
    // GLSL wants #version before any other code, so a source with its own cannot follow the shared
    // header. The test looks at the very first characters: a newline before #version would send
    // the source down the other branch. A whole source also ignores the prelude.
    bool whole = std::strncmp(source, "#version", 8) == 0;
    if (whole) {
        glShaderSource(s, 1, &source, nullptr);
    } else {
        glShaderSource(s, 4, parts, nullptr);
    }
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        Log::Error(std::string("[Renderer] shader ") + name + " does not compile: " + log);
        glDeleteShader(s);
        return 0;
    }
    return s;
}


}

// The pixels are undefined until something clears or draws them; EnsureTarget clears right after
// building. Only level 0 exists, so the minifying filter must be one without mipmaps, or the
// texture would be incomplete and could not be sampled.
void MakeColorFramebuffer(int width, int height, GLuint& texture, GLuint& fbo)
{
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
}

bool LinkProgram(Program& p, const char* vs, const char* fs, const char* name, const char* fsPrelude)
{
    // Both stages compile before either is tested, so one run logs the errors of both. The prelude
    // goes to the fragment stage alone.
    GLuint v = Compile(GL_VERTEX_SHADER, vs, name, ""), f = Compile(GL_FRAGMENT_SHADER, fs, name, fsPrelude);
    if (!v || !f) {
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, v);
    glAttachShader(p.id, f);
    glLinkProgram(p.id);
    // An attached shader is only flagged here; GL frees it once the program lets go of it.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] {};
        glGetProgramInfoLog(p.id, sizeof log, nullptr, log);
        Log::Error(std::string("[Renderer] shader ") + name + " does not link: " + log);
        return false;
    }
    return true;
}

Vec3 LinearRgb(Color c)
{
    Color l = c.Linear();
    return { l.r, l.g, l.b };
}

// Alpha is coverage rather than an encoded colour, so it is taken from the input and not from the
// linear copy.
Vec4 LinearRgba(Color c)
{
    Color l = c.Linear();
    return { l.r, l.g, l.b, c.a };
}

GlResources::GlResources(int samples)
    : samples_(samples)
{
    // White is the neutral factor: a shader that multiplies by it keeps its own colour, so it can
    // stand in for an absent texture.
    white_ = MakeSolidTexture(255, 255, 255, 255);
    // A normal map decodes as value * 2 - 1: 128 / 255 gives about 0.004 and 255 gives 1, which is
    // a normal pointing straight out of the surface.
    flatNormal_ = MakeSolidTexture(128, 128, 255, 255);
    PrepareMipmapPath();
}

// The driver builds its mipmap generator on first use, and again for the
// small levels, which can take several frames' worth of time: it is built
// here, at start, by generating every level of a throwaway texture down to
// 1x1, so the first mipmapped texture of a model does not carry that cost.
void GlResources::PrepareMipmapPath()
{
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    constexpr int Side = 64;
    const std::vector<uint8_t> px(Side * Side * 4, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, Side, Side, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    // From 64 this makes the levels 32, 16, 8, 4, 2 and 1.
    glGenerateMipmap(GL_TEXTURE_2D);
    glDeleteTextures(1, &t);
}

// The two solid textures belong to no asset and so never pass through the bin. An asset record
// that outlives this object finds its weak link expired and hands nothing back.
GlResources::~GlResources()
{
    EmptyBin();
    GLuint tex[] { white_, flatNormal_ };
    glDeleteTextures(2, tex);
}

// Needs the context current, which the records' destructors do not: they only append names. The
// live counts are left alone, since those destructors have already lowered them.
void GlResources::EmptyBin()
{
    auto& b = *bin_;
    if (!b.buffers.empty()) glDeleteBuffers(static_cast<GLsizei>(b.buffers.size()), b.buffers.data());
    if (!b.vertexArrays.empty()) glDeleteVertexArrays(static_cast<GLsizei>(b.vertexArrays.size()), b.vertexArrays.data());
    if (!b.textures.empty()) glDeleteTextures(static_cast<GLsizei>(b.textures.size()), b.textures.data());
    if (!b.framebuffers.empty()) glDeleteFramebuffers(static_cast<GLsizei>(b.framebuffers.size()), b.framebuffers.data());
    if (!b.renderbuffers.empty()) glDeleteRenderbuffers(static_cast<GLsizei>(b.renderbuffers.size()), b.renderbuffers.data());
    // The lists must be emptied after deletion. GL may hand out a deleted name again, and a second
    // pass over an old list would then delete a new object.
    for (auto* names : { &b.buffers, &b.vertexArrays, &b.textures, &b.framebuffers, &b.renderbuffers }) {
        names->clear();
    }
}

GLuint GlResources::MakeSolidTexture(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    GLuint t;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    uint8_t px[4] { r, g, b, a };
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    // GL's default minifying filter reads mipmaps, and this texture has just one level, so without
    // this line it would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return t;
}

// Does nothing while size, sample count and version all match. Otherwise the whole target is
// rebuilt, and its former contents are lost even if only the version changed.
void GlResources::EnsureTarget(GlTarget& t, int width, int height, uint64_t version)
{
    int samples = samples_;
    if (t.fbo && t.width == width && t.height == height && t.samples == samples && t.version == version) {
        return;
    }
    // The context is current here, so the old names are deleted at once instead of going through
    // the bin.
    if (t.fbo) {
        glDeleteFramebuffers(1, &t.fbo);
        // Without multisampling both fields hold the same name, which must be deleted once.
        if (t.drawFbo != t.fbo) glDeleteFramebuffers(1, &t.drawFbo);
        glDeleteTextures(1, &t.colorTex);
        if (t.msColor) glDeleteRenderbuffers(1, &t.msColor);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
        // The single-sample path does not assign msColor again, so a stale name left here would
        // later be deleted a second time.
        t.msColor = t.depth = 0;
    }
    // Until these are set the record's destructor returns nothing, so they go in before the first
    // name is created.
    t.bin = bin_;
    t.owner = bin_.get();
    t.width = width;
    t.height = height;
    t.samples = samples;
    t.version = version;
    MakeColorFramebuffer(width, height, t.colorTex, t.fbo);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    // All attachments of a framebuffer need the same sample count, so depth is multisampled along
    // with colour. The plain texture stays in fbo, which then has no depth of its own.
    if (samples > 1) {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        glGenRenderbuffers(1, &t.msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, t.msColor);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glGenFramebuffers(1, &t.drawFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.drawFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    } else {
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        // This relies on MakeColorFramebuffer having left fbo bound.
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        t.drawFbo = t.fbo;
    }
    // Checks the framebuffer bound last: drawFbo with multisampling, fbo without. A failure is
    // logged and the function carries on.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::Error("[Renderer] incomplete framebuffer " + std::to_string(width) + "x" + std::to_string(height));
    }
    ClearTarget(t, Color(0, 0, 0, 0));
}

// The colour is written as given, without conversion to linear. Afterwards the scissor test is
// off, the colour and depth writes are on, and t.fbo is bound.
void GlResources::ClearTarget(GlTarget& t, Color c)
{
    // glClear obeys the scissor box and the write masks, so state left from an earlier draw could
    // limit the clear to part of the target.
    glDisable(GL_SCISSOR_TEST);
    for (GLuint f : { t.drawFbo, t.fbo }) {
        glBindFramebuffer(GL_FRAMEBUFFER, f);
        glClearColor(c.r, c.g, c.b, c.a);
        glClearDepth(1.0);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Depth is cleared through drawFbo, the framebuffer that has a depth buffer in both
        // layouts.
        glClear(GL_COLOR_BUFFER_BIT | (f == t.drawFbo ? GL_DEPTH_BUFFER_BIT : 0));
    }
}

GlTarget* GlResources::TargetOf(const RenderTexture& rt)
{
    auto& slot = rt.Gpu();
    // The cast is unchecked: a render texture's slot must hold nothing but a GlTarget. The mesh
    // and texture slots follow the same rule with their own types.
    auto t = std::static_pointer_cast<GlTarget>(slot.handle);
    // A target made by another GlResources cannot be used here. Replacing the handle drops this
    // slot's share of it, and its destructor returns the names to its own bin.
    if (!t || t->owner != bin_.get()) {
        t = std::make_shared<GlTarget>();
        t->counted = true;
        ++bin_->liveTargets;
        slot.handle = t;
    }
    EnsureTarget(*t, rt.Width(), rt.Height(), rt.Version());
    return t.get();
}

GlMesh* GlResources::MeshOf(const Mesh& mesh)
{
    auto& slot = mesh.Gpu();
    auto m = std::static_pointer_cast<GlMesh>(slot.handle);
    // A matching version is returned without looking at the mesh data again, so an edit shows up
    // only once the mesh's version changes.
    if (m && m->owner == bin_.get() && slot.uploadedVersion == mesh.Version()) {
        return m.get();
    }
    // The slot is left untouched, so an earlier upload stays in place and its buffers are reused
    // when the mesh becomes valid again.
    if (!mesh.IsValid() || mesh.positions.empty()) {
        return nullptr;
    }
    if (!m || m->owner != bin_.get()) {
        m = std::make_shared<GlMesh>();
        m->bin = bin_;
        m->owner = bin_.get();
        glGenVertexArrays(1, &m->vao);
        glGenBuffers(1, &m->vbo);
        glGenBuffers(1, &m->ibo);
        slot.handle = m;
    }
    size_t n = mesh.positions.size();
    m->hasNormals = !mesh.normals.empty();
    m->hasUv = !mesh.uv.empty();
    m->hasColors = !mesh.colors.empty();
    // The streams lie one after another in a single buffer. With 4 vertices, normals and uvs,
    // positions take 48 bytes, normals start at 48, uvs at 96, and the total is 128. Sizes come
    // from n, so each array that is present must hold at least n entries.
    size_t posBytes = n * sizeof(Vec3), nBytes = m->hasNormals ? n * sizeof(Vec3) : 0, uvBytes = m->hasUv ? n * sizeof(Vec2) : 0,
           cBytes = m->hasColors ? n * sizeof(Color) : 0;
    glBindVertexArray(m->vao);
    glBindBuffer(GL_ARRAY_BUFFER, m->vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(posBytes + nBytes + uvBytes + cBytes), nullptr, GL_STATIC_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(posBytes), mesh.positions.data());
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    size_t off = posBytes;
    auto stream = [&](GLuint loc, bool present, size_t bytes, const void* data, GLint comps) {
        if (present) {
            glBufferSubData(GL_ARRAY_BUFFER, static_cast<GLintptr>(off), static_cast<GLsizeiptr>(bytes), data);
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, comps, GL_FLOAT, GL_FALSE, 0, reinterpret_cast<const void*>(off));
            off += bytes;
        } else {
            // The vertex array is reused between uploads, so a stream the mesh no longer has must
            // be switched off, or it would keep reading at its old offset.
            glDisableVertexAttribArray(loc);
        }
    };
    stream(1, m->hasNormals, nBytes, mesh.normals.data(), 3);
    stream(2, m->hasUv, uvBytes, mesh.uv.data(), 2);
    stream(3, m->hasColors, cBytes, mesh.colors.data(), 4);
    std::vector<uint32_t> all;
    m->subs.clear();
    for (int s = 0; s < mesh.SubMeshCount(); ++s) {
        const auto& idx = mesh.GetIndices(s);
        // Starting from a real vertex keeps the origin out of the box. An empty sub-mesh gets a
        // zero-size box at the origin and a count of 0, and still takes its place so that subs
        // keeps the sub-mesh order.
        Vec3 lo = idx.empty() ? Vec3(0.0f) : mesh.positions[idx[0]];
        Vec3 hi = lo;
        for (uint32_t i : idx) {
            lo = glm::min(lo, mesh.positions[i]);
            hi = glm::max(hi, mesh.positions[i]);
        }
        // The offset is in bytes: after a first sub-mesh of 36 indices, the second starts at 144.
        m->subs.push_back({ all.size() * sizeof(uint32_t), static_cast<GLsizei>(idx.size()), Bounds::FromMinMax(lo, hi) });
        all.insert(all.end(), idx.begin(), idx.end());
    }
    // The vertex array remembers the element buffer, so this bind must happen while vao is bound,
    // and vao is unbound before other code binds an element buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m->ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(all.size() * sizeof(uint32_t)), all.data(), GL_STATIC_DRAW);
    glBindVertexArray(0);
    slot.uploadedVersion = mesh.Version();
    return m.get();
}

// Acts on the texture bound to the active unit. Pass mipmaps as true only when the lower levels
// exist, since a mipmap filter makes a one-level texture incomplete. Wrap modes other than Clamp
// and Mirror repeat.
void GlResources::ApplySampler(const Texture& t, bool mipmaps)
{
    GLint wrap = t.wrapMode == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE : (t.wrapMode == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT : GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    bool point = t.filterMode == FilterMode::Point;
    GLint minF = point ? (mipmaps ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST)
                       : (mipmaps ? (t.filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST) : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minF);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
}

// The GL texture of a material or UI texture; white when there is none.
GLuint GlResources::TextureName(const Texture* texture)
{
    if (!texture) {
        return white_;
    }
    // Uploads and sampler settings bind the texture; they do it on a unit no
    // draw samples from, so naming one texture never replaces another that
    // the caller has already bound for the draw.
    glActiveTexture(GL_TEXTURE0 + ScratchTextureUnit);
    if (auto* rt = dynamic_cast<const RenderTexture*>(texture)) {
        // A new or resized target is cleared on the way, which leaves its framebuffer bound, so
        // fetch the names before binding the framebuffer to draw into.
        GlTarget* t = TargetOf(*rt);
        glBindTexture(GL_TEXTURE_2D, t->colorTex);
        ApplySampler(*rt, false);
        return t->colorTex;
    }
    auto* t2 = dynamic_cast<const Texture2D*>(texture);
    if (!t2 || t2->Width() <= 0 || t2->Height() <= 0) {
        return white_;
    }
    auto& slot = t2->Gpu();
    auto g = std::static_pointer_cast<GlTexture>(slot.handle);
    bool fresh = false;
    if (!g || g->owner != bin_.get()) {
        g = std::make_shared<GlTexture>();
        g->bin = bin_;
        g->owner = bin_.get();
        glGenTextures(1, &g->tex);
        ++bin_->liveTextures;
        slot.handle = g;
        // The slot may still carry the version uploaded for another owner; zero makes the
        // comparison below differ for any nonzero version.
        slot.uploadedVersion = 0;
        fresh = true;
    }
    glBindTexture(GL_TEXTURE_2D, g->tex);
    if (slot.uploadedVersion != t2->Version()) {
        bool r8 = t2->Format() == TextureFormat::R8;
        // Rows are tightly packed. Under GL's default alignment of 4, a one-byte-per-pixel row of
        // width 5 would be read as 8 bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        GLenum fmt = r8 ? GL_RED : GL_RGBA;
        // A fresh name has no storage for a partial update to write into, and a changed version
        // without a pending rectangle does not say what changed, so both upload everything.
        if (fresh || t2->FullUploadPending() || t2->PendingRect().w == 0) {
            glTexImage2D(GL_TEXTURE_2D, 0, r8 ? GL_R8 : GL_RGBA8, t2->Width(), t2->Height(), 0, fmt, GL_UNSIGNED_BYTE, t2->Pixels().data());
        } else {
            const auto& d = t2->PendingRect();
            // The source is the full picture, so GL must be told its row length and where the
            // rectangle starts. With width 256 and a rectangle at (10, 20), reading begins at
            // pixel 20 * 256 + 10 = 5130.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, t2->Width());
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, d.x);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, d.y);
            glTexSubImage2D(GL_TEXTURE_2D, 0, d.x, d.y, d.w, d.h, fmt, GL_UNSIGNED_BYTE, t2->Pixels().data());
            // Unpack state is global to the context; left set, it would skew the next upload of
            // another texture.
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
            glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
        }
        if (r8) {
            // Grey with full alpha when sampled as a picture; coverage reads .r.
            GLint swizzle[] { GL_RED, GL_RED, GL_RED, GL_ONE };
            glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        }
        if (t2->HasMipmaps()) {
            // The smaller levels are derived from level 0, so they must be rebuilt after a partial
            // update too.
            glGenerateMipmap(GL_TEXTURE_2D);
        }
        t2->ClearPending();
        slot.uploadedVersion = t2->Version();
    }
    // Runs on each call, so a changed filter or wrap mode takes effect without a new upload.
    ApplySampler(*t2, t2->HasMipmaps());
    return g->tex;
}

// Reads fbo, so a multisampled target must be resolved first. Returns no image if GL reports an
// error.
std::optional<Image> GlResources::ReadTarget(GlTarget& t, bool unpremultiply)
{
    Image img;
    img.width = t.width;
    img.height = t.height;
    img.pixels.resize(img.Stride() * static_cast<size_t>(img.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, t.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, t.width, t.height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    if (glGetError() != GL_NO_ERROR) {
        Log::Error("[Renderer] read-back failed");
        return std::nullopt;
    }
    // GL returns the bottom row first.
    ImageCodec::FlipVertically(img);
    if (unpremultiply) {
        for (size_t i = 0; i < img.pixels.size(); i += 4) {
            uint8_t a = img.pixels[i + 3];
            // Alpha 0 would divide by zero and 255 would change nothing.
            if (a != 0 && a != 255) {
                for (int c = 0; c < 3; ++c) {
                    // Adding a / 2 rounds to nearest: 64 at alpha 128 gives (16320 + 64) / 128 =
                    // 128. A channel larger than its alpha would pass 255, hence the limit.
                    img.pixels[i + c] = static_cast<uint8_t>(std::min(255, (img.pixels[i + c] * 255 + a / 2) / a));
                }
            }
        }
    }
    return img;
}

}
