/*
 * Reads a font file into memory and opens it with both FreeType and HarfBuzz. Load stores each
 * handle in the new object as soon as it exists, so an early return lets the destructor free
 * whatever was made. Vertical metrics are kept in font units and scaled to pixels on request,
 * while codepoint lookups go through HarfBuzz.
 */
#include "engine/text/FontFace.h"

#include "engine/core/Log.h"

#include <ft2build.h> // font file parsing and rasterising
#include FT_FREETYPE_H
#include <hb-ot.h> // shaping with HarfBuzz's own OpenType functions
#include <hb.h>

#include <algorithm>
#include <fstream>
#include <system_error>

namespace engine {

namespace {

// Bigger than any UI font we ship (the CJK collections are about 20 MB);
// anything larger is not meant for us.
constexpr std::uintmax_t MaxFontFileBytes = 64u * 1024u * 1024u;

std::string FreeTypeErrorText(FT_Error error)
{
    std::string text = "FreeType error " + std::to_string(error);
    // FT_Error_String gives null when FreeType was built without its message table, so the number
    // is put in first.
    if (const char* message = FT_Error_String(error)) {
        text += std::string(" (") + message + ")";
    }
    return text;
}

}

FontFace::~FontFace()
{
    // Either handle may be null after a Load that stopped halfway. This body runs before data_ is
    // destroyed, so both libraries let go of the bytes while they still exist.
    if (hbFont_) {
        hb_font_destroy(hbFont_);
    }
    if (ftFace_) {
        FT_Done_Face(ftFace_);
    }
}

std::unique_ptr<FontFace> FontFace::Load(FT_LibraryRec_* library, int id, const std::filesystem::path& file)
{
    const std::string where = "[FontLibrary] Cannot load font " + file.string() + ": ";
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    if (ec) {
        Log::Warning(where + ec.message());
        return nullptr;
    }
    if (size == 0 || size > MaxFontFileBytes) {
        Log::Warning(where + "file size " + std::to_string(size) + " out of range");
        return nullptr;
    }
    std::unique_ptr<FontFace> face(new FontFace());
    face->id_ = id;
    face->path_ = file;
    // Sized once and not resized afterwards: both libraries keep pointers into this buffer, which
    // a reallocation would leave dangling.
    face->data_.resize(static_cast<std::size_t>(size));
    std::ifstream in(file, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(face->data_.data()), static_cast<std::streamsize>(size))) {
        Log::Warning(where + "read failed");
        return nullptr;
    }

    FT_Face ftFace = nullptr;
    // Face index 0 is used here and in hb_face_create below. The two must match, because glyph
    // indices found through HarfBuzz are later loaded through FreeType.
    const FT_Error error = FT_New_Memory_Face(library, face->data_.data(), static_cast<FT_Long>(size), 0, &ftFace);
    if (error != 0) {
        Log::Warning(where + FreeTypeErrorText(error));
        return nullptr;
    }
    face->ftFace_ = ftFace;
    // The metric methods divide by unitsPerEm_, so zero must not get through.
    if (!FT_IS_SCALABLE(ftFace) || ftFace->units_per_EM == 0) {
        Log::Warning(where + "not a scalable font");
        return nullptr;
    }
    if (FT_Select_Charmap(ftFace, FT_ENCODING_UNICODE) != 0) {
        Log::Warning(where + "no Unicode character map");
        return nullptr;
    }
    face->unitsPerEm_ = static_cast<float>(ftFace->units_per_EM);
    face->ascenderUnits_ = static_cast<float>(ftFace->ascender);
    // FreeType gives the descender as negative below the baseline; here it is stored positive.
    face->descenderUnits_ = -static_cast<float>(ftFace->descender);
    // FreeType's height is the distance between baselines, so the gap is what remains: height
    // 1200, ascender 900 and descender 250 leave 50. A font whose height is smaller than the sum
    // gets 0.
    face->lineGapUnits_ = std::max(0.0f, static_cast<float>(ftFace->height) - face->ascenderUnits_ - face->descenderUnits_);

    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(face->data_.data()), static_cast<unsigned>(size),
        HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* hbFace = hb_face_create(blob, 0);
    // The face holds its own reference to the blob, and the font later holds one to the face, so
    // dropping the local references leaves hbFont_ as the owner of the chain.
    hb_blob_destroy(blob);
    // HarfBuzz returns an empty face rather than null for data it cannot use, so the glyph count
    // is what reveals a failure.
    const bool hasGlyphs = hb_face_get_glyph_count(hbFace) > 0;
    face->hbFont_ = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    if (!hasGlyphs) {
        Log::Warning(where + "HarfBuzz finds no glyphs");
        return nullptr;
    }
    // These functions read the font tables directly, so lookups and advances do not depend on the
    // size GlyphAtlas last set on the FreeType face.
    hb_ot_font_set_funcs(face->hbFont_);
    return face;
}

std::string FontFace::Name() const
{
    std::string name = ftFace_->family_name ? ftFace_->family_name : "?";
    if (ftFace_->style_name) {
        name += std::string(" ") + ftFace_->style_name;
    }
    return name;
}

bool FontFace::HasCodepoint(char32_t codepoint) const
{
    // Index 0 is the font's missing-glyph entry, so it doubles as "not found".
    return GlyphIndex(codepoint) != 0;
}

std::uint32_t FontFace::GlyphIndex(char32_t codepoint) const
{
    hb_codepoint_t glyph = 0;
    if (!hb_font_get_nominal_glyph(hbFont_, static_cast<hb_codepoint_t>(codepoint), &glyph)) {
        return 0;
    }
    return glyph;
}

// For example, 900 units in a 1000-unit em at 20 px give 18 px.
float FontFace::Ascender(float sizePx) const { return ascenderUnits_ * sizePx / unitsPerEm_; }
float FontFace::Descender(float sizePx) const { return descenderUnits_ * sizePx / unitsPerEm_; }
float FontFace::LineGap(float sizePx) const { return lineGapUnits_ * sizePx / unitsPerEm_; }

}
