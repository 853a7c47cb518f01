#include "engine/ui/UiRenderSubmitter.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiMesh.h"
#include "engine/ui/UiTextSystem.h"

#include <algorithm>
#include <vector>

namespace engine::ui {

namespace {

// The GPU copies of the glyph atlas's pages, one world service.
struct GlyphPageTextures {
    std::vector<std::shared_ptr<Texture2D>> pages;

    std::shared_ptr<Texture2D> Page(GlyphAtlas& atlas, int index)
    {
        if (index < 0 || index >= atlas.PageCount()) {
            return nullptr;
        }
        while (static_cast<int>(pages.size()) <= index) {
            int size = atlas.PageSize();
            auto t = std::make_shared<Texture2D>(size, size, TextureFormat::R8, false);
            t->name = "GlyphPage" + std::to_string(pages.size());
            t->wrapMode = TextureWrapMode::Clamp;
            pages.push_back(std::move(t));
        }
        auto& tex = pages[index];
        AtlasDirtyRect dirty = atlas.DirtyRect(index);
        if (!dirty.Empty()) {
            // Atlas rows run from its first row, which is v = 0: no flip.
            const auto& px = atlas.PagePixels(index);
            int stride = atlas.PageSize();
            tex->Update(dirty.x, dirty.y, dirty.width, dirty.height, px.data() + static_cast<size_t>(dirty.y) * stride + dirty.x, stride);
            atlas.ClearDirty(index);
        }
        return tex;
    }
};

GlyphPageTextures& PagesOf(World& world) { return world.Service<GlyphPageTextures>(); }

}

UiDrawList UiRenderSubmitter::Convert(World& world, const Canvas& canvas, const UiMesh& mesh)
{
    UiDrawList list;
    list.vertices.reserve(mesh.vertices.size());
    for (const auto& v : mesh.vertices) {
        list.vertices.push_back({ v.position, v.uv, v.color });
    }
    list.indices = mesh.indices;
    list.sortingOrder = mesh.sortingOrder;
    // A camera-bound canvas is drawn in its camera's pass, into that camera's
    // target; its screen-pixel positions are seen through the camera.
    if (canvas.renderMode != RenderMode::ScreenSpaceOverlay && canvas.worldCamera) {
        list.space = UiDrawSpace::Camera;
        list.camera = canvas.worldCamera;
    }
    for (const auto& c : mesh.commands) {
        if (c.indexCount == 0) {
            continue;
        }
        UiDrawBatch b;
        if (c.kind == UiTextureKind::Rgba) {
            b.texture = c.texture;
        } else if (c.kind == UiTextureKind::GlyphPage) {
            b.texture = PagesOf(world).Page(UiTextSystem::Of(world).Atlas(), c.glyphPage);
            b.coverage = true;
            if (!b.texture) {
                continue;
            }
        }
        b.hasScissor = c.hasScissor;
        b.scissor = { c.scissor.x, c.scissor.y, c.scissor.width, c.scissor.height };
        b.firstIndex = c.firstIndex;
        b.indexCount = c.indexCount;
        list.batches.push_back(std::move(b));
    }
    return list;
}

void UiRenderSubmitter::Submit(Canvas& canvas)
{
    World& world = canvas.GetWorld();
    auto* renderer = Renderer::Of(world);
    if (!renderer) {
        return;
    }
    // A world canvas without a camera has nowhere to draw.
    if (canvas.renderMode == RenderMode::WorldSpace && !canvas.worldCamera) {
        return;
    }
    UiDrawList list = Convert(world, canvas, canvas.Mesh());
    // Canvases build in the order their late steps run, which re-enabling
    // one changes; the hierarchy decides between equal sorting orders, as
    // it does for hit testing.
    auto roots = Canvas::RootCanvases(world);
    list.hierarchyOrder = static_cast<int>(std::find(roots.begin(), roots.end(), &canvas) - roots.begin());
    renderer->SubmitUi(std::move(list));
}

}
