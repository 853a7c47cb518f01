#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace engine {

class FontLibrary;

// Where a rasterised glyph sits in the atlas and how to place it.
struct AtlasGlyph {
    int page { -1 }; // -1 for a glyph with no pixels (a blank)
    int x { 0 }; // top-left texel in the page; rows run downwards
    int y { 0 };
    int width { 0 };
    int height { 0 };
    // The bitmap's left edge right of the pen, and its top edge ABOVE the
    // baseline (y up, as in a TextLayout), in whole pixels.
    int bearingX { 0 };
    int bearingY { 0 };
    // Texture coordinates of the texel rect, (0, 0) at the page's first row.
    float u0 { 0.0f };
    float v0 { 0.0f };
    float u1 { 0.0f };
    float v1 { 0.0f };
};

// Changed texels of a page since the last ClearDirty; empty when clean.
struct AtlasDirtyRect {
    int x { 0 };
    int y { 0 };
    int width { 0 };
    int height { 0 };

    bool Empty() const { return width <= 0 || height <= 0; }
};

// Glyph bitmaps for the text renderers: rasterised on demand with FreeType
// as 8-bit coverage at the exact requested size, packed into square
// single-channel pages on shelves, and cached by (face, glyph, size).
// A page that fills opens the next one, up to a cap; past the cap a glyph
// is refused with one log line and draws as nothing. A GL renderer uploads
// only a page's dirty rectangle, then clears it. Main thread only.
class GlyphAtlas {
public:
    explicit GlyphAtlas(const FontLibrary& fonts, int pageSize = 1024, int maxPages = 8);

    // The cached glyph, rasterised and packed on first use; null when the
    // face or glyph is invalid, the glyph is larger than a page, or the
    // atlas is full. The pointer stays valid for the atlas's lifetime.
    const AtlasGlyph* Get(int faceId, std::uint32_t glyphIndex, float sizePx);

    int PageSize() const { return pageSize_; }
    int PageCount() const { return static_cast<int>(pages_.size()); }
    int MaxPages() const { return maxPages_; }
    // PageSize() x PageSize() coverage bytes, row by row from the top.
    const std::vector<std::uint8_t>& PagePixels(int page) const { return pages_[page].pixels; }

    AtlasDirtyRect DirtyRect(int page) const { return pages_[page].dirty; }
    void ClearDirty(int page) { pages_[page].dirty = {}; }

    int CachedGlyphCount() const { return static_cast<int>(cache_.size()); }
    // How many times FreeType rendered a glyph: stays put on cache hits.
    int RasterisedCount() const { return rasterised_; }

private:
    struct Shelf {
        int y { 0 };
        int height { 0 };
        int usedWidth { 0 };
    };
    struct Page {
        std::vector<std::uint8_t> pixels;
        std::vector<Shelf> shelves;
        int usedHeight { 0 };
        AtlasDirtyRect dirty;
    };
    struct Key {
        int face;
        std::uint32_t glyph;
        std::int32_t size64; // size in 1/64 pixel
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const
        {
            return (static_cast<std::size_t>(k.face) * 0x9E3779B1u) ^ (static_cast<std::size_t>(k.glyph) << 16)
                ^ static_cast<std::size_t>(k.size64) * 0x85EBCA77u;
        }
    };

    bool Pack(int width, int height, int& page, int& x, int& y);
    bool PackInPage(Page& page, int width, int height, int& x, int& y);

    const FontLibrary& fonts_;
    int pageSize_ { 1024 };
    int maxPages_ { 8 };
    std::vector<Page> pages_;
    std::unordered_map<Key, AtlasGlyph, KeyHash> cache_;
    int rasterised_ { 0 };
    bool reportedFull_ { false };
};

}
