#pragma once

#include "engine/image/Image.h"
#include "engine/render/Texture.h"

#include <optional>

namespace engine {

class World;

// An off-screen target: an RGBA8 colour buffer (gamma-encoded, alpha kept,
// held premultiplied on the GPU and read back with straight alpha) and a
// depth buffer. Cameras draw into it through Camera::targetTexture,
// and materials sample it like any texture.
class RenderTexture : public Texture {
public:
    RenderTexture(int width, int height, bool depth = true);

    bool HasDepth() const { return depth_; }
    // Changes the size; the content is lost.
    void Resize(int width, int height);

    // The colour buffer as an Image (top row first), through the world's
    // renderer. Nothing without a GL renderer; a null renderer gives a
    // transparent picture of the right size.
    std::optional<Image> ReadPixels(World& world) const;

    uint64_t Version() const { return version_; }

private:
    bool depth_;
    uint64_t version_ { 1 };
};

}
