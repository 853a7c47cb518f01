/*
 * Keeps a CPU copy of the picture and records which part of it still has to reach the GPU.
 * Whole-picture writes end in Apply, which marks everything; Update marks a rectangle. The
 * renderer reads those marks and resets them with ClearPending, so a write that skipped them would
 * not be noticed.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>
#include <cstring>

namespace engine {

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipmaps)
    : format_(format)
    , mipmaps_(mipmaps)
{
    Resize(width, height);
}

std::shared_ptr<Texture2D> Texture2D::FromImage(const Image& image, bool mipmaps)
{
    auto t = std::make_shared<Texture2D>(image.width, image.height, TextureFormat::RGBA8, mipmaps);
    // If the image's pixel buffer does not fit its size, SetPixels refuses it and the texture
    // stays zeroed.
    t->SetPixels(image);
    return t;
}

void Texture2D::Resize(int width, int height)
{
    width_ = std::max(0, width);
    height_ = std::max(0, height);
    pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * static_cast<size_t>(BytesPerPixel()), 0);
    Apply();
}

bool Texture2D::SetPixels(const Image& image)
{
    if (image.width != width_ || image.height != height_ || image.pixels.size() != image.Stride() * static_cast<size_t>(image.height)) {
        return false;
    }
    size_t srcStride = image.Stride();
    size_t dstStride = static_cast<size_t>(width_) * static_cast<size_t>(BytesPerPixel());
    for (int y = 0; y < height_; ++y) {
        // Flips the rows: with height 3, row 0 is filled from image row 2.
        const uint8_t* src = image.pixels.data() + static_cast<size_t>(height_ - 1 - y) * srcStride;
        uint8_t* dst = pixels_.data() + static_cast<size_t>(y) * dstStride;
        if (format_ == TextureFormat::RGBA8) {
            std::memcpy(dst, src, srcStride);
        } else {
            for (int x = 0; x < width_; ++x) {
                // R8 keeps only the alpha byte of each RGBA pixel.
                dst[x] = src[x * 4 + 3];
            }
        }
    }
    Apply();
    return true;
}

bool Texture2D::SetPixelData(const std::vector<uint8_t>& data)
{
    // Only the byte count is checked; the rows are taken in the order given.
    if (data.size() != pixels_.size()) {
        return false;
    }
    pixels_ = data;
    Apply();
    return true;
}

Image Texture2D::GetImage() const
{
    Image img;
    img.width = width_;
    img.height = height_;
    img.pixels.resize(img.Stride() * static_cast<size_t>(height_));
    size_t bpp = static_cast<size_t>(BytesPerPixel());
    for (int y = 0; y < height_; ++y) {
        const uint8_t* src = pixels_.data() + static_cast<size_t>(height_ - 1 - y) * static_cast<size_t>(width_) * bpp;
        uint8_t* dst = img.pixels.data() + static_cast<size_t>(y) * img.Stride();
        for (int x = 0; x < width_; ++x) {
            if (bpp == 4) {
                std::memcpy(dst + x * 4, src + x * 4, 4);
            } else {
                // The value goes into grey, not alpha. SetPixels reads alpha, so giving this image
                // back to an R8 texture would fill it with 255.
                dst[x * 4] = dst[x * 4 + 1] = dst[x * 4 + 2] = src[x];
                dst[x * 4 + 3] = 255;
            }
        }
    }
    return img;
}

void Texture2D::Apply()
{
    ++version_;
    fullDirty_ = true;
    // A full upload covers any rectangle, so the pending one is dropped.
    dirty_ = {};
}

bool Texture2D::Update(int x, int y, int w, int h, const uint8_t* data, int stride)
{
    size_t bpp = static_cast<size_t>(BytesPerPixel());
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width_ || y + h > height_ || data == nullptr || static_cast<size_t>(stride) < static_cast<size_t>(w) * bpp) {
        return false;
    }
    for (int row = 0; row < h; ++row) {
        // The target is a byte offset: in an R8 texture 8 wide, a block at (2, 1) starts at byte
        // 10.
        std::memcpy(pixels_.data() + (static_cast<size_t>(y + row) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * bpp,
            data + static_cast<size_t>(row) * static_cast<size_t>(stride), static_cast<size_t>(w) * bpp);
    }
    ++version_;
    if (!fullDirty_) {
        // Zero width means nothing is pending, which is unambiguous because empty blocks were
        // refused above.
        if (dirty_.w == 0) {
            dirty_ = { x, y, w, h };
        } else {
            // Grows to the box around both: 2x2 blocks at (0, 0) and (4, 4) give 6x6 at (0, 0).
            // The pixels between are sent again unchanged.
            int x0 = std::min(dirty_.x, x), y0 = std::min(dirty_.y, y);
            int x1 = std::max(dirty_.x + dirty_.w, x + w), y1 = std::max(dirty_.y + dirty_.h, y + h);
            dirty_ = { x0, y0, x1 - x0, y1 - y0 };
        }
    }
    return true;
}

}
