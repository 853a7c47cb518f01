// The OpenGL 3.3 core backend of the renderer: one frame is the shadow map,
// then each camera's pass (clear, sky, opaque, outlines, transparent,
// lines, camera UI), then the overlay UI and the copy to the window.
// GL names, uploads and targets live in GlResources.

#include "engine/render/GlResources.h"
#include "engine/render/GlBloom.h"
#include "engine/render/GlEnvironment.h"

#include "engine/core/DisplayOutputs.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderPipeline.h"
#include "engine/render/GlShaders.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Outline.h"
#include "engine/render/PostProcess.h"
#include "engine/render/RenderRegistry.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RendererBackend.h"
#include "engine/render/Texture2D.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <unordered_map>

namespace engine {

namespace {

glm::mat3 NormalMatrix(const Mat4& model) { return glm::transpose(glm::inverse(glm::mat3(model))); }

// One sub-mesh to draw with one material.
struct DrawItem {
    MeshRenderer* renderer;
    const Mesh* mesh;
    int subMesh;
    Material* material;
    Mat4 model;
    float distance;
    Bounds bounds;
    // Maps world space onto the unit box (-1..1) of the cabin that encloses
    // this opaque surface, when its model has glass (see MarkCabins).
    std::optional<Mat4> cabin {};
};

class GlBackend : public Renderer::Backend {
public:
    explicit GlBackend(const RendererOptions& o)
        : options_(o)
    {
    }

    ~GlBackend() override
    {
        MakeCurrent();
        screen_.reset();
        displays_.clear();
        warmTarget_.reset();
        environment_.reset();
        bloom_.reset();
        if (!res_) {
            return;
        }
        for (auto* p : { &lit_, &unlit_, &ui_, &sky_, &depth_, &outline_, &anaglyph_ }) {
            if (p->id) {
                glDeleteProgram(p->id);
            }
        }
        glDeleteTextures(1, &shadowTex_);
        glDeleteFramebuffers(1, &shadowFbo_);
        GLuint vaos[] { emptyVao_, streamVao_ };
        glDeleteVertexArrays(2, vaos);
        GLuint bufs[] { streamVbo_, streamIbo_ };
        glDeleteBuffers(2, bufs);
        // GL names go while the context still exists (it is the last member to go).
        res_.reset();
    }

    bool Init(std::unique_ptr<RenderContext> context)
    {
        context_ = std::move(context);
        const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        if (!version) {
            Log::Error("[Renderer] no current OpenGL context");
            return false;
        }
        int major = 0, minor = 0;
        glGetIntegerv(GL_MAJOR_VERSION, &major);
        glGetIntegerv(GL_MINOR_VERSION, &minor);
        if (major * 10 + minor < 33) {
            Log::Error(std::string("[Renderer] OpenGL 3.3 needed, got ") + version);
            return false;
        }
        version_ = std::string("OpenGL ") + version + " " + (renderer ? renderer : "");
        GLint maxSamples = 1;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        res_ = std::make_unique<GlResources>(std::clamp(options_.msaaSamples, 1, std::max(1, maxSamples)));
        if (!LinkProgram(lit_, glsl::LitVertex, glsl::LitFragment, "Lit") || !LinkProgram(unlit_, glsl::UnlitVertex, glsl::UnlitFragment, "Unlit")
            || !LinkProgram(ui_, glsl::UiVertex, glsl::UiFragment, "UI") || !LinkProgram(sky_, glsl::SkyVertex, glsl::SkyFragment, "Sky")
            || !LinkProgram(depth_, glsl::DepthVertex, glsl::DepthFragment, "Depth") || !LinkProgram(outline_, glsl::OutlineVertex, glsl::OutlineFragment, "Outline")
            || !LinkProgram(anaglyph_, glsl::SkyVertex, glsl::AnaglyphFragment, "Anaglyph")) {
            return false;
        }
        environment_ = std::make_unique<GlEnvironment>();
        if (!environment_->Init()) {
            return false;
        }
        bloom_ = std::make_unique<GlBloom>();
        if (!bloom_->Init()) {
            return false;
        }
        glGenVertexArrays(1, &emptyVao_);
        glGenVertexArrays(1, &streamVao_);
        glGenBuffers(1, &streamVbo_);
        glGenBuffers(1, &streamIbo_);
        if (options_.shadowMapSize > 0) {
            MakeShadowMap(options_.shadowMapSize);
        }
        screen_ = std::make_shared<GlTarget>();
        res_->EnsureTarget(*screen_, options_.width, options_.height, 1);
        res_->ClearTarget(*screen_, Color(0, 0, 0, 1));
        return true;
    }

    bool IsNull() const override { return false; }
    const std::string& Version() const override { return version_; }

    void Resize(int width, int height) override
    {
        options_.width = width;
        options_.height = height;
        MakeCurrent();
        res_->EnsureTarget(*screen_, width, height, 1);
    }

    int Draw(World& world, const std::vector<UiDrawList>& ui) override
    {
        MakeCurrent();
        res_->EmptyBin();
        drawCalls_ = 0;
        auto& registry = RenderRegistry::Of(world);
        auto& settings = RenderSettings::Of(world);
        res_->EnsureTarget(*screen_, options_.width, options_.height, 1);
        // Nothing drawn by a camera shows black, as on a device.
        res_->ClearTarget(*screen_, Color(0, 0, 0, 1));

        glEnable(GL_DEPTH_TEST);
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);

        std::vector<DrawItem> all = CollectItems(registry);
        MarkCabins(all);
        PrepareEnvironment(settings);
        PickShadowLight(registry);
        if (shadowLight_) {
            RenderShadowMap(all);
        }
        PrepareDisplays(world);
        for (Camera* cam : Camera::AllCameras(world)) {
            if (!DrawsToConnectedTarget(world, *cam)) {
                continue;
            }
            RenderPipeline::BeginCamera(world, *cam);
            RenderCamera(*cam, all, registry, settings, ui);
            RenderPipeline::EndCamera(world, *cam);
        }

        // Overlay UI on the resolved screen, in authored (gamma) colours.
        glBindFramebuffer(GL_FRAMEBUFFER, screen_->fbo);
        glViewport(0, 0, screen_->width, screen_->height);
        for (const auto& list : ui) {
            if (list.space == UiDrawSpace::ScreenOverlay) {
                DrawUi(list, Mat4(1.0f), true, Vec2(screen_->width, screen_->height), Vec4(0, 0, screen_->width, screen_->height));
            }
        }

        if (!options_.headless) {
            // The window shows the off-screen screen target.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, screen_->fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            glDisable(GL_SCISSOR_TEST);
            glBlitFramebuffer(0, 0, screen_->width, screen_->height, 0, 0, screen_->width, screen_->height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return drawCalls_;
    }

    std::optional<Image> ReadScreen(int index) override
    {
        MakeCurrent();
        if (index == 0) {
            return res_->ReadTarget(*screen_, false);
        }
        if (index < 0 || index >= static_cast<int>(displays_.size()) || !displays_[static_cast<size_t>(index)]) {
            return std::nullopt;
        }
        return res_->ReadTarget(*displays_[static_cast<size_t>(index)], false);
    }

    // Every other connected display has an off-screen picture of its own at
    // its drawing size, black until a camera draws on it; an unplugged one's goes.
    void PrepareDisplays(World& world)
    {
        auto& outputs = DisplayOutputs::Of(world);
        displays_.resize(static_cast<size_t>(outputs.Count()));
        for (size_t i = 1; i < displays_.size(); ++i) {
            auto size = outputs.RenderingSize(world, static_cast<int>(i));
            if (!displays_[i]) {
                displays_[i] = std::make_shared<GlTarget>();
            }
            res_->EnsureTarget(*displays_[i], std::max(1, static_cast<int>(size->x)), std::max(1, static_cast<int>(size->y)), 1);
            res_->ClearTarget(*displays_[i], Color(0, 0, 0, 1));
        }
    }

    GlTarget* ScreenOf(const Camera& cam)
    {
        const auto index = static_cast<size_t>(cam.targetDisplay);
        return index > 0 && index < displays_.size() && displays_[index] ? displays_[index].get() : screen_.get();
    }

    std::optional<Image> ReadTexture(const RenderTexture& texture) override
    {
        MakeCurrent();
        GlTarget* t = res_->TargetOf(texture);
        return t ? res_->ReadTarget(*t, true) : std::nullopt;
    }

    Renderer::GpuCounts Counts() const override { return { res_ ? res_->LiveTextures() : 0, res_ ? res_->LiveTargets() : 0 }; }

    // Each item is drawn as the camera pass would draw it, with the same
    // program, textures, target format and blend state, into a target of a
    // few pixels: the driver compiles its program variants for that state at
    // the draw, and the uploads happen on the way.
    void WarmUp(World& world, const std::vector<MeshRenderer*>& renderers) override
    {
        std::vector<DrawItem> items;
        for (MeshRenderer* r : renderers) {
            AppendItems(*r, items);
        }
        if (items.empty()) {
            return;
        }
        MakeCurrent();
        auto& registry = RenderRegistry::Of(world);
        auto& settings = RenderSettings::Of(world);
        constexpr int Side = 4;
        if (!warmTarget_) {
            warmTarget_ = std::make_shared<GlTarget>();
        }
        res_->EnsureTarget(*warmTarget_, Side, Side, 1);
        PrepareEnvironment(settings);
        glBindFramebuffer(GL_FRAMEBUFFER, warmTarget_->drawFbo);
        glViewport(0, 0, Side, Side);
        glScissor(0, 0, Side, Side);
        glEnable(GL_SCISSOR_TEST);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glFrontFace(GL_CW);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        PickShadowLight(registry);
        const Mat4 viewProj(1.0f);
        const Vec3 camPos(0.0f, 0.0f, -1.0f);
        for (auto& it : items) {
            const bool transparent = it.material->IsTransparent();
            if (transparent) {
                glEnable(GL_BLEND);
                glDepthMask(GL_FALSE);
            } else {
                glDisable(GL_BLEND);
                glDepthMask(GL_TRUE);
            }
            DrawItemNow(it, viewProj, camPos, registry, settings);
        }
        // Shadow casters are drawn into a corner of the shadow map too: its
        // depth-only program is another variant for each of them. The map is
        // cleared before its next use.
        if (shadowTex_) {
            glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
            glViewport(0, 0, Side, Side);
            glScissor(0, 0, Side, Side);
            glDepthMask(GL_TRUE);
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(1.5f, 3.0f);
            glDisable(GL_CULL_FACE);
            glDisable(GL_BLEND);
            glUseProgram(depth_.id);
            depth_.Set("uViewProj", viewProj);
            for (const auto& it : items) {
                if (it.renderer->castShadows && !it.material->IsTransparent()) {
                    DrawDepth(it);
                }
            }
            glDisable(GL_POLYGON_OFFSET_FILL);
            glEnable(GL_CULL_FACE);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

private:
    void MakeCurrent()
    {
        if (context_) {
            context_->MakeCurrent();
        }
    }

    // The studio's image lighting is baked on the first frame that asks for it.
    void PrepareEnvironment(RenderSettings& settings)
    {
        if (settings.imageLighting) {
            environment_->Ensure(settings.environment);
        }
    }

    void MakeShadowMap(int size)
    {
        shadowSize_ = size;
        glGenTextures(1, &shadowTex_);
        glBindTexture(GL_TEXTURE_2D, shadowTex_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo_);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }


    std::vector<DrawItem> CollectItems(RenderRegistry& registry)
    {
        std::vector<DrawItem> items;
        for (MeshRenderer* r : registry.meshRenderers) {
            if (r->IsActiveAndEnabled()) {
                AppendItems(*r, items);
            }
        }
        return items;
    }

    // One item per sub-mesh of the renderer's mesh, each with its material.
    static void AppendItems(MeshRenderer& r, std::vector<DrawItem>& items)
    {
        auto* filter = r.Owner().GetComponent<MeshFilter>();
        if (!filter || !filter->mesh) {
            return;
        }
        const Mesh* mesh = filter->mesh.get();
        const auto& mats = r.SharedMaterials();
        if (mats.empty()) {
            return;
        }
        Mat4 model = r.Owner().GetTransform().LocalToWorldMatrix();
        Bounds wb = mesh->bounds.Transformed(model);
        for (int s = 0; s < std::max(1, mesh->SubMeshCount()); ++s) {
            Material* m = mats[std::min(static_cast<size_t>(s), mats.size() - 1)].get();
            if (m) {
                items.push_back({ &r, mesh, s, m, model, 0.0f, wb });
            }
        }
    }

    // A model with glass has a cabin: the box of its see-through panes in the
    // model root's own axes, so it turns with the model. Ambient and room
    // light reach what lies inside only through the panes, so the lit shader
    // dims the ambient and reflected light of opaque surfaces under the roof
    // and within the panes' footprint; the key light's shadow already keeps
    // the direct light out. Below the panes the cabin runs down to the floor,
    // as a seat sits lower than the windows.
    void MarkCabins(std::vector<DrawItem>& items)
    {
        std::unordered_map<const SceneObject*, Bounds> boxes;
        for (const auto& it : items) {
            if (it.material->ShaderName() != "Glass" || !it.material->IsTransparent()) {
                continue;
            }
            GlMesh* gm = res_->MeshOf(*it.mesh);
            if (!gm || it.subMesh >= static_cast<int>(gm->subs.size()) || gm->subs[it.subMesh].count == 0) {
                continue;
            }
            SceneObject& root = it.renderer->Owner().Root();
            const Bounds pane = gm->subs[it.subMesh].bounds.Transformed(root.GetTransform().WorldToLocalMatrix() * it.model);
            auto [at, fresh] = boxes.try_emplace(&root, pane);
            if (!fresh) {
                at->second.Encapsulate(pane);
            }
        }
        if (boxes.empty()) {
            return;
        }
        std::unordered_map<const SceneObject*, Mat4> toUnit;
        for (const auto& [root, box] : boxes) {
            const Vec3 scale = 1.0f / glm::max(box.extents, Vec3(1e-4f));
            toUnit[root] = glm::scale(Mat4(1.0f), scale) * glm::translate(Mat4(1.0f), -box.center) * root->GetTransform().WorldToLocalMatrix();
        }
        for (auto& it : items) {
            if (it.material->IsTransparent()) {
                continue;
            }
            if (auto at = toUnit.find(&it.renderer->Owner().Root()); at != toUnit.end()) {
                it.cabin = at->second;
            }
        }
    }

    void PickShadowLight(RenderRegistry& registry)
    {
        shadowLight_ = nullptr;
        if (!shadowTex_) {
            return;
        }
        for (Light* l : registry.lights) {
            if (l->IsActiveAndEnabled() && l->type == LightType::Directional && l->shadows != LightShadows::None && l->intensity > 0.0f
                && (!shadowLight_ || l->intensity > shadowLight_->intensity)) {
                shadowLight_ = l;
            }
        }
    }

    void RenderShadowMap(const std::vector<DrawItem>& items)
    {
        bool any = false;
        Bounds scene;
        for (const auto& it : items) {
            if (!it.renderer->castShadows || it.material->IsTransparent()) {
                continue;
            }
            if (!any) {
                scene = it.bounds;
                any = true;
            } else {
                scene.Encapsulate(it.bounds);
            }
        }
        if (!any) {
            shadowLight_ = nullptr;
            return;
        }
        // An orthographic view from the light that holds every caster's box.
        Vec3 dir = shadowLight_->GetTransform().Forward();
        float radius = std::max(glm::length(scene.extents), 0.01f);
        Vec3 eye = scene.center - dir * radius * 2.0f;
        Mat4 view = glm::inverse(Math::TRS(eye, Math::LookRotation(dir), Vec3(1.0f)));
        Mat4 proj = glm::orthoLH_NO(-radius, radius, -radius, radius, radius * 0.5f, radius * 3.5f);
        shadowMatrix_ = proj * view;
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
        glViewport(0, 0, shadowSize_, shadowSize_);
        glDisable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 3.0f);
        glDisable(GL_CULL_FACE);
        glUseProgram(depth_.id);
        depth_.Set("uViewProj", shadowMatrix_);
        for (const auto& it : items) {
            if (!it.renderer->castShadows || it.material->IsTransparent()) {
                continue;
            }
            DrawDepth(it);
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        glEnable(GL_CULL_FACE);
    }

    // One caster with the depth program in use.
    void DrawDepth(const DrawItem& it)
    {
        GlMesh* gm = res_->MeshOf(*it.mesh);
        if (!gm || it.subMesh >= static_cast<int>(gm->subs.size())) {
            return;
        }
        depth_.Set("uModel", it.model);
        glBindVertexArray(gm->vao);
        glDrawElements(GL_TRIANGLES, gm->subs[it.subMesh].count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(gm->subs[it.subMesh].offset));
        ++drawCalls_;
    }

    void RenderCamera(Camera& cam, std::vector<DrawItem>& all, RenderRegistry& registry, RenderSettings& settings, const std::vector<UiDrawList>& ui)
    {
        GlTarget* screen = ScreenOf(cam);
        GlTarget* target = cam.targetTexture ? res_->TargetOf(*cam.targetTexture) : screen;
        Vec4 px = cam.PixelRect();
        int x = static_cast<int>(std::lround(px.x)), y = static_cast<int>(std::lround(px.y));
        int w = static_cast<int>(std::lround(px.z)), h = static_cast<int>(std::lround(px.w));
        if (w <= 0 || h <= 0) {
            return;
        }
        Mat4 view = cam.WorldToCameraMatrix();
        Mat4 proj = cam.ProjectionMatrix();
        Mat4 viewProj = proj * view;
        Vec3 camPos = Vec3(glm::inverse(view)[3]);
        // The camera's profile sets the exposure and curve of every lit draw
        // below, and its bloom runs once the picture is resolved.
        profile_ = PostProcessVolume::Of(cam);

        glBindFramebuffer(GL_FRAMEBUFFER, target->drawFbo);
        bool clearsColour = cam.clearFlags == CameraClearFlags::SolidColor || cam.clearFlags == CameraClearFlags::Skybox;
        if (target->samples > 1 && !clearsColour) {
            // The multisampled buffer starts from what the target already
            // shows, so cameras that clear no colour draw over earlier ones.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target->fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target->drawFbo);
            glDisable(GL_SCISSOR_TEST);
            glBlitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
            glBindFramebuffer(GL_FRAMEBUFFER, target->drawFbo);
        }
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        switch (cam.clearFlags) {
        case CameraClearFlags::SolidColor: {
            // Blending leaves premultiplied colour in the target, so a
            // render texture starts premultiplied too and reads back
            // unpremultiplied. The screen shows its colour whatever the alpha.
            Color bg = cam.backgroundColor;
            float k = target == screen ? 1.0f : bg.a;
            glClearColor(bg.r * k, bg.g * k, bg.b * k, bg.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
            break;
        }
        case CameraClearFlags::Skybox:
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawSky(viewProj, camPos, settings);
            break;
        case CameraClearFlags::Depth:
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        case CameraClearFlags::Nothing:
            break;
        }

        if (cam.compositeMaterial) {
            DrawComposite(*cam.compositeMaterial);
            FinishCamera(*target, x, y, w, h);
            return;
        }

        std::vector<DrawItem*> opaque, transparent;
        for (auto& it : all) {
            if (!(cam.cullingMask & (1u << (static_cast<unsigned>(it.renderer->Owner().Layer()) & 31u)))) {
                continue;
            }
            it.distance = glm::length(it.bounds.center - camPos);
            (it.material->IsTransparent() ? transparent : opaque).push_back(&it);
        }
        auto byQueue = [](bool frontToBack) {
            return [frontToBack](const DrawItem* a, const DrawItem* b) {
                int qa = a->material->RenderQueue(), qb = b->material->RenderQueue();
                if (qa != qb) return qa < qb;
                return frontToBack ? a->distance < b->distance : a->distance > b->distance;
            };
        };
        std::stable_sort(opaque.begin(), opaque.end(), byQueue(true));
        std::stable_sort(transparent.begin(), transparent.end(), byQueue(false));

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        for (auto* it : opaque) {
            DrawItemNow(*it, viewProj, camPos, registry, settings);
        }
        DrawOutlines(registry, viewProj, cam, Vec2(w, h));
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        for (auto* it : transparent) {
            DrawItemNow(*it, viewProj, camPos, registry, settings);
        }
        DrawLines(registry, viewProj, camPos, cam);
        for (const auto& list : ui) {
            if (list.space == UiDrawSpace::Camera && list.camera.Get() == &cam) {
                DrawUi(list, viewProj, false, Vec2(target->width, target->height), Vec4(x, y, w, h));
            }
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        FinishCamera(*target, x, y, w, h);
    }

    // Resolves the multisampled buffer into the target.
    void FinishCamera(GlTarget& target, int x, int y, int w, int h)
    {
        if (target.samples > 1) {
            glDisable(GL_SCISSOR_TEST);
            glBindFramebuffer(GL_READ_FRAMEBUFFER, target.drawFbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.fbo);
            glBlitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glDisable(GL_SCISSOR_TEST);
        if (profile_) {
            drawCalls_ += bloom_->Apply(target, x, y, w, h, *profile_, emptyVao_);
            glEnable(GL_DEPTH_TEST);
            glEnable(GL_CULL_FACE);
        }
        profile_ = nullptr;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void SetEnvironment(Program& p, RenderSettings& s)
    {
        p.Set("uEnvZenith", LinearRgb(s.environment.zenithColor));
        p.Set("uEnvHorizon", LinearRgb(s.environment.horizonColor));
        p.Set("uEnvGround", LinearRgb(s.environment.groundColor));
        p.Set("uEnvPanels", s.environment.studioPanels);
        p.Set("uEnvExposure", s.environment.exposure);
        p.Set("uExposure", s.exposure * (profile_ ? profile_->exposure : 1.0f));
        p.Set("uToneMapper", profile_ && profile_->toneMapper == ToneMapper::Filmic ? 1 : 0);
    }

    void DrawSky(const Mat4& viewProj, Vec3 camPos, RenderSettings& settings)
    {
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glUseProgram(sky_.id);
        sky_.Set("uInvViewProj", glm::inverse(viewProj));
        sky_.Set("uCameraPos", camPos);
        SetEnvironment(sky_, settings);
        DrawFullScreenTriangle();
    }

    // The triangle that covers the viewport (the Sky's vertex shader), drawn
    // with depth off; depth writing and testing are on again afterwards.
    void DrawFullScreenTriangle()
    {
        glBindVertexArray(emptyVao_);
        glDisable(GL_CULL_FACE);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glEnable(GL_CULL_FACE);
        ++drawCalls_;
        glDepthMask(GL_TRUE);
        glEnable(GL_DEPTH_TEST);
    }

    // A composite camera's one draw: its material over the whole viewport.
    void DrawComposite(const Material& m)
    {
        if (m.ShaderName() != "Anaglyph") {
            return; // the only composite there is
        }
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_FALSE);
        glDisable(GL_BLEND);
        glUseProgram(anaglyph_.id);
        GLuint left = res_->TextureName(m.GetTexture("_LeftEyeTexture").get());
        GLuint right = res_->TextureName(m.GetTexture("_RightEyeTexture").get());
        BindTexture(0, left);
        anaglyph_.Set("uLeftEye", 0);
        BindTexture(1, right);
        anaglyph_.Set("uRightEye", 1);
        anaglyph_.Set("uLeftEyeST", Vec4(m.GetTextureScale("_LeftEyeTexture"), 0.0f, 0.0f));
        anaglyph_.Set("uRightEyeST", Vec4(m.GetTextureScale("_RightEyeTexture"), 0.0f, 0.0f));
        anaglyph_.Set("uRedGain", m.GetFloat("_leakRtoC"));
        anaglyph_.Set("uRedGamma", m.GetFloat("_redGamma"));
        anaglyph_.Set("uRedCompensation", m.GetFloat("_redCompensation"));
        anaglyph_.Set("uCyanGain", m.GetFloat("_cyanGain"));
        anaglyph_.Set("uCyanGamma", m.GetFloat("_cyanGamma"));
        anaglyph_.Set("uCyanCompensation", m.GetFloat("_cyanCompensation"));
        anaglyph_.Set("uBlackDepth", m.GetFloat("_blackDepth"));
        DrawFullScreenTriangle();
    }

    // Straight-alpha blending that also keeps the target's alpha right over
    // a transparent background.
    static void SetBlend(const Material& m)
    {
        if (m.ShaderName() == "Glass") {
            switch (static_cast<int>(m.GetFloat("_Blend"))) {
            // The glass shader writes alpha blending premultiplied too, so
            // that its reflection adds light without hiding what is behind.
            case 0:
            case 1:
                glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                return;
            case 2:
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
                return;
            case 3:
                glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
                return;
            default:
                break;
            }
        }
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    void BindTexture(int unit, GLuint name, GLenum target = GL_TEXTURE_2D)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(target, name);
    }

    std::shared_ptr<Texture> FirstTexture(const Material& m, const char* a, const char* b)
    {
        auto t = m.GetTexture(a);
        return t ? t : m.GetTexture(b);
    }

    void DrawItemNow(DrawItem& it, const Mat4& viewProj, Vec3 camPos, RenderRegistry& registry, RenderSettings& settings)
    {
        GlMesh* gm = res_->MeshOf(*it.mesh);
        if (!gm || it.subMesh >= static_cast<int>(gm->subs.size()) || gm->subs[it.subMesh].count == 0) {
            return;
        }
        const Material& m = *it.material;
        const std::string& shader = m.ShaderName();
        bool transparent = m.IsTransparent();
        if (transparent) {
            SetBlend(m);
        }
        Color base = m.IsSet("_BaseColor") ? m.GetColor("_BaseColor") : m.GetColor("_Color");
        auto mainTex = FirstTexture(m, "_BaseMap", "_MainTex");
        if (shader == "Unlit" || shader == "UI") {
            glUseProgram(unlit_.id);
            unlit_.Set("uModel", it.model);
            unlit_.Set("uViewProj", viewProj);
            unlit_.Set("uColor", Vec4(base));
            unlit_.Set("uTransparent", transparent ? 1 : 0);
            GLuint tex = res_->TextureName(mainTex.get());
            BindTexture(0, tex);
            unlit_.Set("uMainTex", 0);
        } else {
            Program& p = lit_;
            glUseProgram(p.id);
            p.Set("uModel", it.model);
            p.Set("uNormalMatrix", NormalMatrix(it.model));
            p.Set("uViewProj", viewProj);
            p.Set("uCameraPos", camPos);
            p.Set("uShader", shader == "CarPaint" ? 1 : (shader == "Glass" ? 2 : 0));
            p.Set("uBaseColor", LinearRgba(base));
            p.Set("uMetallic", m.GetFloat("_Metallic"));
            p.Set("uSmoothness", m.IsSet("_Smoothness") ? m.GetFloat("_Smoothness") : m.GetFloat("_Glossiness"));
            p.Set("uEmission", m.IsSet("_EmissionColor") ? LinearRgb(m.GetColor("_EmissionColor")) : Vec3(0.0f));
            p.Set("uTransparent", transparent ? 1 : 0);
            p.Set("uBlendMode", static_cast<int>(m.GetFloat("_Blend")));
            p.Set("uHasUv", gm->hasUv ? 1 : 0);
            if (shader == "CarPaint") {
                p.Set("uFresnelColor", LinearRgb(m.GetColor("_FresnelColor")));
                p.Set("uFresnelColor2", LinearRgb(m.GetColor("_FresnelColor2")));
                p.Set("uFresnelPower", m.GetFloat("_Fresnel_Power"));
                p.Set("uFresnelPower2", m.GetFloat("_Fresnel_Power2"));
                p.Set("uFresnelMetallic", m.GetFloat("_Fresnel_Metallic"));
                p.Set("uCoat", m.GetFloat("_Coat_Value"));
                p.Set("uDust", m.GetFloat("_Dust"));
                Vec4 tiling = m.GetVector("_Tiling_Flakes");
                p.Set("uFlakesTiling", Vec2(tiling.x, tiling.y));
                p.Set("uFresnelFlakes", m.GetFloat("_Fresnel_Flakes"));
                p.Set("uFlakesColor", LinearRgb(m.GetColor("_FlakesColor")));
                p.Set("uFlakesBump", m.GetFloat("_FlakesBumpStrength"));
            }
            BindTexture(0, res_->TextureName(mainTex.get()));
            p.Set("uMainTex", 0);
            auto bump = m.GetTexture("_BumpMap");
            BindTexture(1, bump ? res_->TextureName(bump.get()) : res_->FlatNormal());
            p.Set("uBumpMap", 1);
            p.Set("uHasBump", bump && gm->hasUv ? 1 : 0);
            p.Set("uBumpScale", m.IsSet("_BumpScale") ? m.GetFloat("_BumpScale") : 1.0f);
            auto occlusion = m.GetTexture("_OcclusionMap");
            BindTexture(3, occlusion ? res_->TextureName(occlusion.get()) : res_->White());
            p.Set("uOcclusionMap", 3);
            p.Set("uHasOcclusion", occlusion && gm->hasUv ? 1 : 0);
            p.Set("uHasCabin", it.cabin ? 1 : 0);
            if (it.cabin) {
                p.Set("uCabinFromWorld", *it.cabin);
            }
            SetLights(p, it, registry);
            bool shadowed = shadowLight_ && it.renderer->receiveShadows;
            BindTexture(2, shadowTex_ ? shadowTex_ : res_->White());
            p.Set("uShadowMap", 2);
            p.Set("uShadowMatrix", shadowMatrix_);
            p.Set("uShadowTexel", shadowSize_ > 0 ? 1.0f / static_cast<float>(shadowSize_) : 0.0f);
            p.Set("uShadowStrength", shadowLight_ ? std::clamp(shadowLight_->shadowStrength, 0.0f, 1.0f) : 0.0f);
            if (!shadowed) {
                p.Set("uShadowLight", -1);
            }
            float amb = settings.ambientIntensity;
            p.Set("uAmbientMode", settings.ambientMode == AmbientMode::Flat ? 0 : 1);
            p.Set("uAmbSky", LinearRgb(settings.ambientSkyColor) * amb);
            p.Set("uAmbEquator", LinearRgb(settings.ambientEquatorColor) * amb);
            p.Set("uAmbGround", LinearRgb(settings.ambientGroundColor) * amb);
            p.Set("uReflection", settings.reflectionIntensity);
            SetEnvironment(p, settings);
            // The cube samplers keep units of their own even unused: GL
            // refuses a draw whose samplers of two types share a unit.
            p.Set("uIbl", settings.imageLighting ? 1 : 0);
            BindTexture(4, environment_->Specular(), GL_TEXTURE_CUBE_MAP);
            p.Set("uEnvSpecular", 4);
            BindTexture(5, environment_->Irradiance(), GL_TEXTURE_CUBE_MAP);
            p.Set("uEnvIrradiance", 5);
            BindTexture(6, environment_->BrdfLut());
            p.Set("uBrdfLut", 6);
            p.Set("uEnvMaxLod", environment_->MaxLod());
        }
        glBindVertexArray(gm->vao);
        if (!gm->hasNormals) glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
        if (!gm->hasUv) glVertexAttrib2f(2, 0.0f, 0.0f);
        if (!gm->hasColors) glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
        // Glass and blended two-sided surfaces show their inside faces too:
        // far side first, then near side. Opaque two-sided ones need no order.
        const auto& sub = gm->subs[it.subMesh];
        const bool twoSided = m.doubleSided || shader == "Glass";
        if (transparent && twoSided) {
            glCullFace(GL_FRONT);
            glDrawElements(GL_TRIANGLES, sub.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(sub.offset));
            glCullFace(GL_BACK);
            ++drawCalls_;
        } else if (twoSided) {
            glDisable(GL_CULL_FACE);
        }
        glDrawElements(GL_TRIANGLES, sub.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(sub.offset));
        glEnable(GL_CULL_FACE);
        ++drawCalls_;
    }

    // The four lights that matter most to this object: directional ones by
    // intensity, the others by what reaches the object's box.
    void SetLights(Program& p, const DrawItem& it, RenderRegistry& registry)
    {
        struct Scored {
            Light* light;
            float score;
        };
        std::vector<Scored> scored;
        unsigned layerBit = 1u << (static_cast<unsigned>(it.renderer->Owner().Layer()) & 31u);
        for (Light* l : registry.lights) {
            if (!l->IsActiveAndEnabled() || l->intensity <= 0.0f || !(l->cullingMask & layerBit)) {
                continue;
            }
            float score = l->intensity * 1000.0f;
            if (l->type != LightType::Directional) {
                float d = glm::length(l->GetTransform().Position() - it.bounds.center) - glm::length(it.bounds.extents);
                if (d > l->range) {
                    continue;
                }
                score = l->intensity * (1.0f - std::max(d, 0.0f) / std::max(l->range, 1e-3f));
            }
            scored.push_back({ l, score });
        }
        std::stable_sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
        int count = std::min<int>(4, static_cast<int>(scored.size()));
        std::array<Vec4, 4> pos {}, col {}, spot {};
        int shadowIndex = -1;
        for (int i = 0; i < count; ++i) {
            Light* l = scored[i].light;
            const Transform& t = l->GetTransform();
            float type = l->type == LightType::Directional ? 0.0f : (l->type == LightType::Point ? 1.0f : 2.0f);
            pos[i] = l->type == LightType::Directional ? Vec4(-t.Forward(), 0.0f) : Vec4(t.Position(), type);
            col[i] = Vec4(LinearRgb(l->color) * l->intensity, l->range);
            spot[i] = Vec4(t.Forward(), std::cos(l->spotAngle * 0.5f * Math::Deg2Rad));
            if (l == shadowLight_) {
                shadowIndex = i;
            }
        }
        p.Set("uLightCount", count);
        glUniform4fv(p.Loc("uLightPos"), 4, glm::value_ptr(pos[0]));
        glUniform4fv(p.Loc("uLightColor"), 4, glm::value_ptr(col[0]));
        glUniform4fv(p.Loc("uLightSpot"), 4, glm::value_ptr(spot[0]));
        p.Set("uShadowLight", shadowIndex);
    }

    void DrawOutlines(RenderRegistry& registry, const Mat4& viewProj, Camera& cam, Vec2 viewport)
    {
        if (registry.outlines.empty()) {
            return;
        }
        glUseProgram(outline_.id);
        outline_.Set("uViewProj", viewProj);
        outline_.Set("uViewportSize", viewport);
        // Grown back faces behind the object read as a rim around it.
        glCullFace(GL_FRONT);
        for (Outline* o : registry.outlines) {
            if (!o->IsActiveAndEnabled() || o->width <= 0.0f || o->color.a <= 0.0f) {
                continue;
            }
            outline_.Set("uWidth", o->width);
            outline_.Set("uColor", Vec4(o->color));
            for (MeshRenderer* r : o->Owner().GetComponentsInChildren<MeshRenderer>()) {
                auto* f = r->Owner().GetComponent<MeshFilter>();
                if (!r->IsEnabled() || !f || !f->mesh || !(cam.cullingMask & (1u << (static_cast<unsigned>(r->Owner().Layer()) & 31u)))) {
                    continue;
                }
                GlMesh* gm = res_->MeshOf(*f->mesh);
                if (!gm || !gm->hasNormals) {
                    continue;
                }
                Mat4 model = r->Owner().GetTransform().LocalToWorldMatrix();
                outline_.Set("uModel", model);
                outline_.Set("uNormalMatrix", NormalMatrix(model));
                glBindVertexArray(gm->vao);
                for (const auto& s : gm->subs) {
                    glDrawElements(GL_TRIANGLES, s.count, GL_UNSIGNED_INT, reinterpret_cast<const void*>(s.offset));
                    ++drawCalls_;
                }
            }
        }
        glCullFace(GL_BACK);
    }

    // Lines become camera-facing ribbons built on the CPU each frame.
    void DrawLines(RenderRegistry& registry, const Mat4& viewProj, Vec3 camPos, Camera& cam)
    {
        struct V {
            Vec3 p;
            Vec2 uv;
            Vec4 c;
        };
        for (LineRenderer* lr : registry.lineRenderers) {
            if (!lr->IsActiveAndEnabled() || lr->PositionCount() < 2 || !(cam.cullingMask & (1u << (static_cast<unsigned>(lr->Owner().Layer()) & 31u)))) {
                continue;
            }
            Mat4 toWorld = lr->useWorldSpace ? Mat4(1.0f) : lr->Owner().GetTransform().LocalToWorldMatrix();
            std::vector<Vec3> pts;
            for (const auto& p : lr->positions) {
                pts.push_back(Vec3(toWorld * Vec4(p, 1.0f)));
            }
            if (lr->loop) {
                pts.push_back(pts.front());
            }
            int n = static_cast<int>(pts.size());
            std::vector<V> verts;
            std::vector<uint32_t> idx;
            for (int i = 0; i < n; ++i) {
                Vec3 tangent = pts[std::min(i + 1, n - 1)] - pts[std::max(i - 1, 0)];
                Vec3 side = glm::cross(tangent, camPos - pts[i]);
                float len = glm::length(side);
                side = len > Math::Epsilon ? side / len : Vec3(0, 1, 0);
                int src = lr->loop && i == n - 1 ? 0 : i;
                float half = lr->WidthAt(src) * 0.5f;
                Vec4 c = lr->ColorAt(src);
                float u = static_cast<float>(i) / static_cast<float>(n - 1);
                verts.push_back({ pts[i] - side * half, { u, 0 }, c });
                verts.push_back({ pts[i] + side * half, { u, 1 }, c });
                if (i > 0) {
                    auto b = static_cast<uint32_t>(2 * (i - 1));
                    idx.insert(idx.end(), { b, b + 1, b + 3, b, b + 3, b + 2 });
                }
            }
            glUseProgram(unlit_.id);
            unlit_.Set("uModel", Mat4(1.0f));
            unlit_.Set("uViewProj", viewProj);
            Color tint = lr->material ? lr->material->GetColor("_Color") : Color::White();
            unlit_.Set("uColor", Vec4(tint));
            unlit_.Set("uTransparent", 1);
            BindTexture(0, res_->TextureName(lr->material ? lr->material->GetMainTexture().get() : nullptr));
            unlit_.Set("uMainTex", 0);
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            glDisable(GL_CULL_FACE);
            glBindVertexArray(streamVao_);
            glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(V)), verts.data(), GL_STREAM_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(), GL_STREAM_DRAW);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<const void*>(offsetof(V, p)));
            glDisableVertexAttribArray(1);
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<const void*>(offsetof(V, uv)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, sizeof(V), reinterpret_cast<const void*>(offsetof(V, c)));
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(idx.size()), GL_UNSIGNED_INT, nullptr);
            ++drawCalls_;
            glEnable(GL_CULL_FACE);
        }
    }

    void DrawUi(const UiDrawList& list, const Mat4& viewProj, bool overlay, Vec2 targetSize, Vec4 viewport)
    {
        if (list.vertices.empty() || list.indices.empty()) {
            return;
        }
        for (uint32_t i : list.indices) {
            if (i >= list.vertices.size()) {
                Log::Error("[Renderer] UI draw list has an index past its vertices; skipped");
                return;
            }
        }
        glUseProgram(ui_.id);
        ui_.Set("uOverlay", overlay ? 1 : 0);
        ui_.Set("uScreenSize", targetSize);
        ui_.Set("uViewProj", viewProj);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_FALSE);
        if (overlay) {
            glDisable(GL_DEPTH_TEST);
        }
        glBindVertexArray(streamVao_);
        glBindBuffer(GL_ARRAY_BUFFER, streamVbo_);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(UiDrawVertex)), list.vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIbo_);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)), list.indices.data(), GL_STREAM_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiDrawVertex), reinterpret_cast<const void*>(offsetof(UiDrawVertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiDrawVertex), reinterpret_cast<const void*>(offsetof(UiDrawVertex, uv)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiDrawVertex), reinterpret_cast<const void*>(offsetof(UiDrawVertex, color)));
        glDisableVertexAttribArray(3);
        glEnable(GL_SCISSOR_TEST);
        for (const auto& b : list.batches) {
            if (b.indexCount == 0 || static_cast<size_t>(b.firstIndex) + b.indexCount > list.indices.size()) {
                continue;
            }
            Vec4 clip = viewport;
            if (b.hasScissor) {
                float x0 = std::max(clip.x, b.scissor.x), y0 = std::max(clip.y, b.scissor.y);
                float x1 = std::min(clip.x + clip.z, b.scissor.x + b.scissor.z), y1 = std::min(clip.y + clip.w, b.scissor.y + b.scissor.w);
                clip = { x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0) };
            }
            if (clip.z <= 0.0f || clip.w <= 0.0f) {
                continue;
            }
            glScissor(static_cast<GLint>(std::floor(clip.x)), static_cast<GLint>(std::floor(clip.y)), static_cast<GLsizei>(std::ceil(clip.z)), static_cast<GLsizei>(std::ceil(clip.w)));
            BindTexture(0, res_->TextureName(b.texture.get()));
            ui_.Set("uTex", 0);
            ui_.Set("uCoverage", b.coverage ? 1 : 0);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(b.indexCount), GL_UNSIGNED_INT, reinterpret_cast<const void*>(static_cast<size_t>(b.firstIndex) * sizeof(uint32_t)));
            ++drawCalls_;
        }
        glDisable(GL_SCISSOR_TEST);
        glEnable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }

    RendererOptions options_;
    std::unique_ptr<RenderContext> context_;
    std::unique_ptr<GlResources> res_;
    std::unique_ptr<GlEnvironment> environment_;
    std::string version_;
    Program lit_, unlit_, ui_, sky_, depth_, outline_, anaglyph_;
    std::unique_ptr<GlBloom> bloom_;
    // The post-processing profile of the camera being drawn, or null.
    const PostProcessProfile* profile_ { nullptr };
    GLuint emptyVao_ { 0 }, streamVao_ { 0 }, streamVbo_ { 0 }, streamIbo_ { 0 };
    GLuint shadowTex_ { 0 }, shadowFbo_ { 0 };
    int shadowSize_ { 0 };
    Light* shadowLight_ { nullptr };
    Mat4 shadowMatrix_ { 1.0f };
    std::shared_ptr<GlTarget> screen_;
    // Index 0 stays empty: display 0 is screen_.
    std::vector<std::shared_ptr<GlTarget>> displays_;
    // Where WarmUp draws: never shown.
    std::shared_ptr<GlTarget> warmTarget_;
    int drawCalls_ { 0 };
};

}

std::unique_ptr<Renderer::Backend> CreateGlBackend(const RendererOptions& options, std::unique_ptr<RenderContext> context)
{
    auto backend = std::make_unique<GlBackend>(options);
    if (!backend->Init(std::move(context))) {
        return nullptr;
    }
    return backend;
}

}
