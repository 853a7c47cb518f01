/*
 * Emits one tinted quad, untextured when no texture is set, and nothing at zero alpha.
 */
#include "engine/ui/RawImage.h"

namespace engine::ui {

void RawImage::Populate(UiMesh& mesh, const DrawContext& ctx)
{
    Color c = FinalColor(ctx.alpha);
    if (c.w <= 0.0f) {
        return;
    }
    mesh.Use(texture ? UiTextureKind::Rgba : UiTextureKind::None, texture, -1, ctx.scissor);
    ctx.Quad(mesh, ctx.rect, uvRect, c);
}

}
