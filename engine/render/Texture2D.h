#pragma once

#include "engine/image/Image.h"
#include "engine/render/Texture.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

enum class TextureFormat { RGBA8, R8 };

// A picture on the GPU, RGBA8 or single-channel R8 (glyph coverage, masks).
// The CPU copy keeps rows bottom row first, as GL samples them: texture
// coordinate v = 0 is the first row of Pixels(). FromImage and SetPixels
// take an Image (top row first) and flip it, so (0, 0) samples the picture's
// bottom-left corner. Raw uploads (SetPixelData, Update) take rows as they
// come, so a glyph page whose first row is v = 0 is uploaded unflipped.
// Changes reach the GPU on Apply (whole) or Update (a rectangle).
class Texture2D : public Texture {
public:
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA8, bool mipmaps = false);

    static std::shared_ptr<Texture2D> FromImage(const Image& image, bool mipmaps = true);

    TextureFormat Format() const { return format_; }
    bool HasMipmaps() const { return mipmaps_; }
    int BytesPerPixel() const { return format_ == TextureFormat::RGBA8 ? 4 : 1; }
    const std::vector<uint8_t>& Pixels() const { return pixels_; }

    // Whole-picture writes; false when the size or format does not match.
    bool SetPixels(const Image& image);
    bool SetPixelData(const std::vector<uint8_t>& data);
    // The CPU copy as an Image (top row first); R8 expands to grey with alpha 255.
    Image GetImage() const;
    // Sends the whole CPU copy on the next draw.
    void Apply();
    // Copies a w x h block (rows of `stride` bytes, first row at y) into
    // the CPU copy and marks only that block for upload. False when the
    // block leaves the texture.
    bool Update(int x, int y, int w, int h, const uint8_t* data, int stride);
    // Changes the size; the content becomes zero.
    void Resize(int width, int height);

    // For the renderer: what changed since the last upload.
    struct DirtyRect {
        int x { 0 }, y { 0 }, w { 0 }, h { 0 };
    };
    uint64_t Version() const { return version_; }
    bool FullUploadPending() const { return fullDirty_; }
    const DirtyRect& PendingRect() const { return dirty_; }
    void ClearPending() const
    {
        fullDirty_ = false;
        dirty_ = {};
    }

private:
    TextureFormat format_;
    bool mipmaps_;
    std::vector<uint8_t> pixels_;
    uint64_t version_ { 1 };
    mutable bool fullDirty_ { true };
    mutable DirtyRect dirty_;
};

}
