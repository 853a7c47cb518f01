/*
 * Holds what textures of either kind share: a size set by the derived class, the sampling modes,
 * and a slot for GPU-side state.
 */
#pragma once

#include "engine/render/GpuSlot.h"

#include <string>

namespace engine {

enum class FilterMode { Point, Bilinear, Trilinear };
enum class TextureWrapMode { Repeat, Clamp, Mirror };

// What materials and UI draw commands sample: a Texture2D or a RenderTexture.
class Texture {
public:
    virtual ~Texture() = default;

    std::string name;
    FilterMode filterMode { FilterMode::Bilinear };
    TextureWrapMode wrapMode { TextureWrapMode::Repeat };

    int Width() const { return width_; }
    int Height() const { return height_; }

    // The slot is mutable, so it can be filled in through a const texture while drawing.
    GpuSlot& Gpu() const { return gpu_; }

protected:
    Texture() = default;
    Texture(const Texture&) = default;
    Texture& operator=(const Texture&) = default;

    int width_ { 0 };
    int height_ { 0 };

private:
    mutable GpuSlot gpu_;
};

}
