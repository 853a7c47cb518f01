/*
 * Keeps an off-screen target's size and version, while the pixels stay with the world's renderer,
 * which ReadPixels asks for them.
 */
#include "engine/render/RenderTexture.h"

#include "engine/render/Renderer.h"

#include <algorithm>

namespace engine {

RenderTexture::RenderTexture(int width, int height, bool depth)
    : depth_(depth)
{
    filterMode = FilterMode::Bilinear;
    wrapMode = TextureWrapMode::Clamp;
    Resize(width, height);
}

void RenderTexture::Resize(int width, int height)
{
    // Clamped so the target has at least one pixel.
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    ++version_;
}

std::optional<Image> RenderTexture::ReadPixels(World& world) const
{
    auto* r = Renderer::Of(world);
    return r ? r->ReadPixels(*this) : std::nullopt;
}

}
