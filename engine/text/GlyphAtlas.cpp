/*
 * Turns a face, glyph index and size into a place in a texture page. Get answers from the cache
 * when it can; otherwise it renders with FreeType, asks Pack for room, copies the coverage in,
 * widens the page's dirty rectangle and caches the result. Blank glyphs and failed attempts are
 * cached as well, told apart by the page number: -1 for a blank, FailedPage for a failure. Nothing
 * is evicted, so texels once given out keep their content.
 */
#include "engine/text/GlyphAtlas.h"

#include "engine/core/Log.h"
#include "engine/text/FontLibrary.h"

#include <ft2build.h> // glyph rasterising
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

namespace engine {

namespace {

// Empty texels right of and below every glyph, so that bilinear sampling
// at a glyph's edge never reads its neighbour.
constexpr int Padding = 1;
// Shelf heights round up to this, so glyphs of one size share shelves.
constexpr int ShelfStep = 4;
// Cached in place of a glyph that could not be made, so it is not retried.
constexpr int FailedPage = -2;

std::string GlyphName(int face, std::uint32_t glyph, float sizePx)
{
    return "glyph " + std::to_string(glyph) + " of face " + std::to_string(face) + " at "
        + std::to_string(sizePx) + " px";
}

}

GlyphAtlas::GlyphAtlas(const FontLibrary& fonts, int pageSize, int maxPages)
    : fonts_(fonts)
    , pageSize_(std::clamp(pageSize, 16, 8192))
    , maxPages_(std::max(1, maxPages))
{
}

const AtlasGlyph* GlyphAtlas::Get(int faceId, std::uint32_t glyphIndex, float sizePx)
{
    const FontFace* face = fonts_.Face(faceId);
    // Checked before lround, whose result is unspecified for NaN or infinity.
    if (!face || !std::isfinite(sizePx)) {
        return nullptr;
    }
    // Sizes are told apart in steps of 1/64 px: 16 and 16.005 both give 1024 and share an entry,
    // while 0.007 rounds to 0 and is refused below.
    const Key key { faceId, glyphIndex, static_cast<std::int32_t>(std::lround(sizePx * 64.0f)) };
    if (key.size64 <= 0) {
        return nullptr;
    }
    if (auto it = cache_.find(key); it != cache_.end()) {
        return it->second.page == FailedPage ? nullptr : &it->second;
    }
    // Records the failure so the same key is not rendered again. An empty reason means the cause
    // has been logged already.
    auto fail = [&](const std::string& why) -> const AtlasGlyph* {
        if (!why.empty()) {
            Log::Warning("[GlyphAtlas] Cannot rasterise " + GlyphName(faceId, glyphIndex, sizePx) + ": " + why);
        }
        AtlasGlyph failed;
        failed.page = FailedPage;
        cache_.emplace(key, failed);
        return nullptr;
    };

    FT_Face ft = face->FtFace();
    // The face is shared between sizes, so its size is set before each load. At 72 dpi a point
    // equals a pixel, which lets the 1/64 px key go in unchanged; width 0 means the same as the
    // height.
    if (FT_Error error = FT_Set_Char_Size(ft, 0, key.size64, 72, 72)) {
        return fail("FreeType error " + std::to_string(error) + " setting the size");
    }
    // Light hinting snaps only vertically, which keeps stems crisp without
    // changing the advances the layout measured.
    if (FT_Error error = FT_Load_Glyph(ft, glyphIndex, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP)) {
        return fail("FreeType error " + std::to_string(error) + " loading");
    }
    if (FT_Error error = FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_NORMAL)) {
        return fail("FreeType error " + std::to_string(error) + " rendering");
    }
    ++rasterised_;
    // This refers to the face's single glyph slot, which the next load on that face overwrites, so
    // the pixels must be copied out before then.
    const FT_Bitmap& bitmap = ft->glyph->bitmap;
    AtlasGlyph glyph;
    glyph.bearingX = ft->glyph->bitmap_left;
    glyph.bearingY = ft->glyph->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    // A space, for instance, has metrics but no pixels: page stays -1 and no atlas room is used.
    if (glyph.width == 0 || glyph.height == 0) {
        glyph.width = glyph.height = 0;
        return &cache_.emplace(key, glyph).first->second;
    }
    // The row copy below takes one byte per texel, which holds only for this pixel mode.
    if (bitmap.pixel_mode != FT_PIXEL_MODE_GRAY) {
        return fail("unexpected pixel mode " + std::to_string(bitmap.pixel_mode));
    }
    // Checked before Pack, which would otherwise open a new page for a glyph that no page can
    // hold. With 1024 px pages the largest side is 1023, leaving one texel for padding.
    if (glyph.width + Padding > pageSize_ || glyph.height + Padding > pageSize_) {
        return fail("larger than a page of " + std::to_string(pageSize_) + " px");
    }
    if (!Pack(glyph.width + Padding, glyph.height + Padding, glyph.page, glyph.x, glyph.y)) {
        if (!reportedFull_) {
            reportedFull_ = true;
            Log::Error("[GlyphAtlas] Atlas full: " + std::to_string(maxPages_) + " pages of " + std::to_string(pageSize_)
                + "x" + std::to_string(pageSize_) + " in use; further glyphs are not drawn");
        }
        return fail("");
    }

    // Taken only after Pack, since adding a page can move the elements of pages_.
    Page& page = pages_[glyph.page];
    for (int row = 0; row < glyph.height; ++row) {
        // A negative pitch means the bottom row comes first in memory, so in a 10-row bitmap the
        // top row is at nine times the pitch's magnitude. Pitch may exceed the width, hence the
        // row-by-row copy.
        const unsigned char* source = bitmap.pitch >= 0
            ? bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch
            : bitmap.buffer + static_cast<std::ptrdiff_t>(glyph.height - 1 - row) * -bitmap.pitch;
        std::memcpy(&page.pixels[static_cast<std::size_t>(glyph.y + row) * pageSize_ + glyph.x], source,
            static_cast<std::size_t>(glyph.width));
    }
    AtlasDirtyRect& dirty = page.dirty;
    if (dirty.Empty()) {
        dirty = { glyph.x, glyph.y, glyph.width, glyph.height };
    } else {
        // Grows the rectangle to cover both: x 0, width 10 joined with x 11, width 8 gives x 0,
        // width 19. The far edges are computed first because they need the old x and y.
        const int right = std::max(dirty.x + dirty.width, glyph.x + glyph.width);
        const int bottom = std::max(dirty.y + dirty.height, glyph.y + glyph.height);
        dirty.x = std::min(dirty.x, glyph.x);
        dirty.y = std::min(dirty.y, glyph.y);
        dirty.width = right - dirty.x;
        dirty.height = bottom - dirty.y;
    }
    const float size = static_cast<float>(pageSize_);
    glyph.u0 = static_cast<float>(glyph.x) / size;
    glyph.v0 = static_cast<float>(glyph.y) / size;
    glyph.u1 = static_cast<float>(glyph.x + glyph.width) / size;
    glyph.v1 = static_cast<float>(glyph.y + glyph.height) / size;
    // unordered_map does not move its elements on a rehash and nothing is erased, so the returned
    // pointer stays good.
    return &cache_.emplace(key, glyph).first->second;
}

bool GlyphAtlas::Pack(int width, int height, int& page, int& x, int& y)
{
    // Earlier pages are tried first, so a small glyph can still fill a gap after a larger one has
    // opened a new page.
    for (std::size_t i = 0; i < pages_.size(); ++i) {
        if (PackInPage(pages_[i], width, height, x, y)) {
            page = static_cast<int>(i);
            return true;
        }
    }
    if (static_cast<int>(pages_.size()) >= maxPages_) {
        return false;
    }
    Page fresh;
    fresh.pixels.assign(static_cast<std::size_t>(pageSize_) * pageSize_, 0);
    pages_.push_back(std::move(fresh));
    page = static_cast<int>(pages_.size()) - 1;
    // An empty page has room for whatever passed the size check in Get.
    return PackInPage(pages_.back(), width, height, x, y);
}

// Best fit: the shelf with the least height to spare that still has the
// width; else a new shelf below the last one.
bool GlyphAtlas::PackInPage(Page& page, int width, int height, int& x, int& y)
{
    Shelf* best = nullptr;
    for (auto& shelf : page.shelves) {
        if (shelf.height >= height && pageSize_ - shelf.usedWidth >= width
            && (!best || shelf.height < best->height)) {
            best = &shelf;
        }
    }
    if (!best) {
        // Height 13 rounds up to 16, but with only 14 rows left the shelf becomes 14 and still
        // fits; with 12 left the page refuses. Width needs no check, as the caller keeps it within
        // a page.
        const int shelfHeight = std::min(pageSize_ - page.usedHeight, (height + ShelfStep - 1) / ShelfStep * ShelfStep);
        if (shelfHeight < height) {
            return false;
        }
        page.shelves.push_back(Shelf { page.usedHeight, shelfHeight, 0 });
        page.usedHeight += shelfHeight;
        best = &page.shelves.back();
    }
    x = best->usedWidth;
    y = best->y;
    // The width includes the padding, so the next glyph on this shelf starts after the empty
    // column.
    best->usedWidth += width;
    return true;
}

}
