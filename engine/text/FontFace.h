#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// Opaque library handles: FreeType and HarfBuzz stay out of our headers.
struct FT_FaceRec_;
struct FT_LibraryRec_;
struct hb_font_t;

namespace engine {

// One loaded font file: the FreeType face used for rasterising and the
// HarfBuzz font used for shaping, both reading the same bytes in memory.
// Made only by FontLibrary, which checks the file first.
class FontFace {
public:
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Loads and checks a font file; null (and a log line) when the file is
    // missing, too large or not a scalable font with a Unicode character map.
    static std::unique_ptr<FontFace> Load(FT_LibraryRec_* library, int id, const std::filesystem::path& file);

    int Id() const { return id_; }
    const std::filesystem::path& Path() const { return path_; }
    // "Noto Sans Arabic Bold", for logs and tests.
    std::string Name() const;

    bool HasCodepoint(char32_t codepoint) const;
    std::uint32_t GlyphIndex(char32_t codepoint) const;

    // Vertical metrics in pixels for a font size in pixels: ascender above
    // the baseline and descender below it, both positive, and the extra gap
    // the font asks for between lines.
    float Ascender(float sizePx) const;
    float Descender(float sizePx) const;
    float LineGap(float sizePx) const;

    // Library handles for the shaper and the atlas.
    FT_FaceRec_* FtFace() const { return ftFace_; }
    hb_font_t* HbFont() const { return hbFont_; }

private:
    FontFace() = default;

    int id_ { -1 };
    std::filesystem::path path_;
    // FreeType and HarfBuzz both read straight from these bytes, so they
    // live as long as the face.
    std::vector<unsigned char> data_;
    FT_FaceRec_* ftFace_ { nullptr };
    hb_font_t* hbFont_ { nullptr };
    float unitsPerEm_ { 1000.0f };
    float ascenderUnits_ { 0.0f };
    float descenderUnits_ { 0.0f };
    float lineGapUnits_ { 0.0f };
};

}
