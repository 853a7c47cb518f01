/*
 * Turns tagged text into positioned glyphs, lines and mark boxes. Layout parses the text and takes
 * it paragraph by paragraph: Analyse gives each code unit its direction, script, size and face,
 * BreakLines measures the shaped paragraph and cuts it, and PlaceLine reorders and shapes each
 * line again. A last stage in Layout sets baselines, aligns the lines and builds the mark boxes.
 * The passes share per-call state in Impl that points at locals of Layout, so one shaper can run
 * only one Layout at a time.
 */
#include "engine/text/TextShaper.h"

#include "engine/core/Log.h"
#include "engine/text/FontLibrary.h"
#include "engine/text/RichText.h"

#include <hb.h> // shaping
#include <unicode/brkiter.h> // line and grapheme breaks
#include <unicode/ubidi.h> // bidirectional levels and visual runs
#include <unicode/uchar.h>
#include <unicode/uscript.h> // script of each character
#include <unicode/utf16.h>

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Sizes are kept to quarter pixels, so that shaping and the atlas agree on
// the size a glyph was measured and drawn at, and the atlas holds few sizes.
float QuantiseSize(float sizePx)
{
    // For example 13.3 * 4 = 53.2 rounds to 53, giving 13.25. The result is never below 1.
    return std::max(1.0f, std::nearbyint(sizePx * 4.0f) / 4.0f);
}

// Bridges the two libraries through the four-letter script code, such as "Latn", which both
// understand.
hb_script_t ToHbScript(UScriptCode script)
{
    const char* tag = uscript_getShortName(script);
    return tag ? hb_script_from_string(tag, -1) : HB_SCRIPT_COMMON;
}

struct BidiDeleter {
    void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};
using BidiPtr = std::unique_ptr<UBiDi, BidiDeleter>;

// What every code unit of a paragraph is shaped with. Units with equal
// attributes next to each other shape as one run.
struct UnitAttributes {
    // An odd level means right to left.
    UBiDiLevel level { 0 };
    UScriptCode script { USCRIPT_COMMON };
    int face { -1 };
    // Already quantised, which lets SameRun compare sizes exactly.
    float sizePx { 0.0f };

    // Colour and mark are left out on purpose of shaping: a colour change inside a word splits
    // neither ligatures nor kerning, and PlaceLine looks the colour up per glyph.
    bool SameRun(const UnitAttributes& o) const
    {
        return level == o.level && script == o.script && face == o.face && sizePx == o.sizePx;
    }
};

// One shaping result in pixels, before it has a place on a line.
struct ShapedGlyph {
    std::uint32_t glyph { 0 };
    std::uint32_t cluster { 0 }; // absolute index in the layout text
    float advance { 0.0f };
    float xOffset { 0.0f };
    float yOffset { 0.0f };
};

// U+00A0 and U+202F count as text, so at a line end they are not trimmed and keep their width.
bool IsBlank(char16_t unit)
{
    return u_isWhitespace(unit) && unit != 0x00A0 && unit != 0x202F;
}

}

struct TextShaper::Impl {
    // Held by reference, so the library must outlive the shaper.
    const FontLibrary& fonts;
    // Either iterator may be null after a failed creation; BreakLines then falls back to code
    // point boundaries.
    std::unique_ptr<icu::BreakIterator> lineBreaks;
    std::unique_ptr<icu::BreakIterator> graphemes;
    // Owned here and refilled by each Shape call, so results must be copied out before the next
    // one.
    hb_buffer_t* buffer { nullptr };

    // Per layout call.
    const RichText* rich { nullptr };
    const TextLayoutSettings* settings { nullptr };
    // Parallel to the style table of the parsed text; Layout stops before shaping if an entry
    // would be null.
    std::vector<const FontAsset*> assetOfStyle;
    // Parallel to the text. Line breaks keep the default face of -1 because paragraphs exclude
    // them, so they must not reach Shape.
    std::vector<UnitAttributes> attributes;
    std::vector<float> lineGaps; // per line, the gap its fonts ask for below it
    TextLayout* out { nullptr };

    explicit Impl(const FontLibrary& f)
        : fonts(f)
    {
        UErrorCode status = U_ZERO_ERROR;
        lineBreaks.reset(icu::BreakIterator::createLineInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            lineBreaks.reset();
            Log::Error(std::string("[TextShaper] No line break iterator: ") + u_errorName(status));
        }
        // ICU calls do nothing when handed a failed status, so it is cleared before the second
        // iterator is created.
        status = U_ZERO_ERROR;
        graphemes.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) {
            graphemes.reset();
            Log::Error(std::string("[TextShaper] No grapheme iterator: ") + u_errorName(status));
        }
        buffer = hb_buffer_create();
    }

    ~Impl() { hb_buffer_destroy(buffer); }

    const std::u16string& Text() const { return rich->Text(); }

    FontStyle StyleOf(const TextStyle& style) const
    {
        if (style.bold && style.italic) {
            return FontStyle::BoldItalic;
        }
        return style.bold ? FontStyle::Bold : style.italic ? FontStyle::Italic : FontStyle::Regular;
    }

    // Returns the chain by reference, because Analyse compares addresses to tell whether two units
    // use the same one.
    const std::vector<int>& ChainAt(std::uint32_t unit) const
    {
        const int styleIndex = rich->StyleIndexAt(unit);
        return assetOfStyle[styleIndex]->Chain(StyleOf(rich->Styles()[styleIndex]));
    }

    // The face whose vertical metrics size a line: the first of the chain.
    const FontFace* PrimaryFace(const TextStyle& style, int styleIndex) const
    {
        // Needs a chain with at least one face.
        return fonts.Face(assetOfStyle[styleIndex]->Chain(StyleOf(style)).front());
    }

    // Pass 2: levels, scripts and faces of [start, end). False when the
    // bidi analysis failed; levels then all take the requested direction.
    bool Analyse(std::uint32_t start, std::uint32_t end, UBiDi* bidi)
    {
        const std::u16string& text = Text();
        const auto length = static_cast<std::int32_t>(end - start);
        UErrorCode status = U_ZERO_ERROR;
        // UBIDI_DEFAULT_LTR takes the direction from the first strongly directional character, and
        // left to right if there is none.
        const UBiDiLevel requested = settings->direction == TextDirection::RightToLeft ? 1
            : settings->direction == TextDirection::LeftToRight                      ? 0
                                                                                      : UBIDI_DEFAULT_LTR;
        // The bidi object refers to this text and is used again by PlaceLine, so the text must
        // stay unchanged until the paragraph's lines are placed.
        ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.data() + start), length, requested, nullptr, &status);
        const UBiDiLevel* levels = U_SUCCESS(status) ? ubidi_getLevels(bidi, &status) : nullptr;
        if (U_FAILURE(status) || !levels) {
            Log::Warning(std::string("[TextShaper] Bidi analysis failed: ") + u_errorName(status));
            levels = nullptr;
        }
        const UBiDiLevel fallbackLevel = requested == 1 ? 1 : 0;

        // Scripts: characters common to all scripts (blanks, digits,
        // punctuation) and combining marks take the script around them.
        std::vector<UScriptCode> scripts(length, USCRIPT_COMMON);
        // USCRIPT_INVALID_CODE marks units seen before any real script. In "(abc" the bracket gets
        // it in the forward pass and takes Latin in the backward one.
        UScriptCode last = USCRIPT_INVALID_CODE;
        for (std::int32_t i = 0; i < length;) {
            const std::int32_t at = i;
            UChar32 cp;
            U16_NEXT(text.data() + start, i, length, cp);
            UErrorCode scriptStatus = U_ZERO_ERROR;
            UScriptCode script = uscript_getScript(cp, &scriptStatus);
            if (U_FAILURE(scriptStatus) || script == USCRIPT_COMMON || script == USCRIPT_INHERITED) {
                script = USCRIPT_INVALID_CODE;
            } else {
                last = script;
            }
            // Both halves of a surrogate pair get the same script, so a run cannot start between
            // them on that account.
            for (std::int32_t k = at; k < i; ++k) {
                scripts[k] = script == USCRIPT_INVALID_CODE ? last : script;
            }
        }
        // Leading common characters take the first real script.
        UScriptCode next = USCRIPT_COMMON;
        // Only units at the front can still be marked here. If the paragraph has no real script at
        // all, as in "12", they become USCRIPT_COMMON.
        for (std::int32_t i = length - 1; i >= 0; --i) {
            if (scripts[i] == USCRIPT_INVALID_CODE) {
                scripts[i] = next;
            } else {
                next = scripts[i];
            }
        }

        for (std::int32_t i = 0; i < length; ++i) {
            auto& a = attributes[start + i];
            a.level = levels ? levels[i] : fallbackLevel;
            a.script = scripts[i];
            a.sizePx = QuantiseSize(rich->StyleAt(start + i).sizePx);
        }

        // Faces: per item of one level, script and chain, the first face
        // that has every character; else the first face for each character.
        std::uint32_t itemStart = start;
        // Items are cut where level, script or chain changes; size is ignored because it has no
        // bearing on which face has a character.
        while (itemStart < end) {
            const auto& chain = ChainAt(itemStart);
            std::uint32_t itemEnd = itemStart + 1;
            while (itemEnd < end && attributes[itemEnd].level == attributes[itemStart].level
                && attributes[itemEnd].script == attributes[itemStart].script && &ChainAt(itemEnd) == &chain) {
                ++itemEnd;
            }
            AssignFaces(itemStart, itemEnd, chain);
            itemStart = itemEnd;
        }
        return levels != nullptr;
    }

    // Prefers one face for the whole item, so that words are not patched together from several
    // fonts. With chain A, B, if A lacks one letter and B has them all, the whole item goes to B.
    // Only when no face covers everything is the choice made per character.
    void AssignFaces(std::uint32_t start, std::uint32_t end, const std::vector<int>& chain)
    {
        const std::u16string& text = Text();
        // Joiners, variation selectors and other default-ignorable characters show nothing
        // themselves, so a face without them still counts as covering the text.
        auto needsGlyph = [](UChar32 cp) {
            return !u_hasBinaryProperty(cp, UCHAR_DEFAULT_IGNORABLE_CODE_POINT);
        };
        auto covers = [&](int faceId, std::uint32_t from, std::uint32_t to) {
            const FontFace* face = fonts.Face(faceId);
            for (std::uint32_t i = from; i < to;) {
                UChar32 cp;
                U16_NEXT(text.data(), i, to, cp);
                if (needsGlyph(cp) && !face->HasCodepoint(static_cast<char32_t>(cp))) {
                    return false;
                }
            }
            return true;
        };
        for (int faceId : chain) {
            if (covers(faceId, start, end)) {
                for (std::uint32_t i = start; i < end; ++i) {
                    attributes[i].face = faceId;
                }
                return;
            }
        }
        // Starts at -1 for each item: a mark at its very beginning has no base here and searches
        // the chain like any other character.
        int previous = -1;
        for (std::uint32_t i = start; i < end;) {
            const std::uint32_t at = i;
            UChar32 cp;
            U16_NEXT(text.data(), i, end, cp);
            int chosen = -1;
            // Marks and joiners stay with their base's face when it can.
            const bool attaches = !needsGlyph(cp) || u_getCombiningClass(cp) != 0
                || u_charType(cp) == U_NON_SPACING_MARK || u_charType(cp) == U_ENCLOSING_MARK;
            if (attaches && previous >= 0 && (fonts.Face(previous)->HasCodepoint(static_cast<char32_t>(cp)) || !needsGlyph(cp))) {
                chosen = previous;
            }
            for (std::size_t k = 0; chosen < 0 && k < chain.size(); ++k) {
                if (fonts.Face(chain[k])->HasCodepoint(static_cast<char32_t>(cp))) {
                    chosen = chain[k];
                }
            }
            if (chosen < 0) {
                // No face has the character. Some face must still be set, as Shape looks it up by
                // id; staying with the previous one avoids another run break.
                chosen = previous >= 0 ? previous : chain.front();
            }
            for (std::uint32_t k = at; k < i; ++k) {
                attributes[k].face = chosen;
            }
            previous = chosen;
        }
    }

    // Shapes [runStart, runEnd) with [contextStart, contextEnd) as context,
    // appending glyphs in visual order. Character spacing goes after the
    // last glyph of each cluster.
    void Shape(std::uint32_t contextStart, std::uint32_t contextEnd, std::uint32_t runStart, std::uint32_t runEnd,
        std::vector<ShapedGlyph>& glyphs)
    {
        // The first unit speaks for the whole range, so callers must pass a single run as cut by
        // RunBounds.
        const UnitAttributes& a = attributes[runStart];
        const FontFace* face = fonts.Face(a.face);
        hb_font_t* font = face->HbFont();
        // HarfBuzz works in integers, here 64 to a pixel: size 16 gives a scale of 1024, and an
        // advance of 640 reads back as 10 pixels. It is set on each call because runs of one face
        // can differ in size.
        const int scale = static_cast<int>(std::lround(a.sizePx * 64.0f));
        hb_font_set_scale(font, scale, scale);

        hb_buffer_clear_contents(buffer);
        // HarfBuzz sees the whole context but returns glyphs for the run alone, so letters such as
        // Arabic ones take the right joining form at a run's edge.
        hb_buffer_add_utf16(buffer, reinterpret_cast<const std::uint16_t*>(Text().data() + contextStart),
            static_cast<int>(contextEnd - contextStart), runStart - contextStart, static_cast<int>(runEnd - runStart));
        hb_buffer_set_direction(buffer, (a.level & 1) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_set_script(buffer, ToHbScript(a.script));
        // A fixed language keeps results independent of the process locale.
        hb_buffer_set_language(buffer, hb_language_from_string("und", -1));
        hb_shape(font, buffer, nullptr, 0);

        unsigned count = 0;
        const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        // Spacing is in hundredths of the font size: 5 at 20 pixels adds 1 pixel.
        const float spacing = settings->characterSpacing / 100.0f * a.sizePx;
        for (unsigned i = 0; i < count; ++i) {
            ShapedGlyph g;
            g.glyph = infos[i].codepoint;
            // HarfBuzz counts clusters from the start of the text it was given, which is the
            // context and not the run.
            g.cluster = contextStart + infos[i].cluster;
            g.advance = static_cast<float>(positions[i].x_advance) / 64.0f;
            g.xOffset = static_cast<float>(positions[i].x_offset) / 64.0f;
            g.yOffset = static_cast<float>(positions[i].y_offset) / 64.0f;
            // Adding it at the cluster's last glyph keeps a base and its accents together, and
            // gives a ligature the spacing once.
            if (i + 1 == count || infos[i + 1].cluster != infos[i].cluster) {
                g.advance += spacing;
            }
            glyphs.push_back(g);
        }
    }

    // Gives the start, each position where the attributes change, and the end: a change at 4 in
    // [0, 10) yields 0, 4, 10. Neighbouring pairs are the runs, so the range must not be empty.
    std::vector<std::uint32_t> RunBounds(std::uint32_t start, std::uint32_t end) const
    {
        std::vector<std::uint32_t> bounds { start };
        for (std::uint32_t i = start + 1; i < end; ++i) {
            if (!attributes[i].SameRun(attributes[i - 1])) {
                bounds.push_back(i);
            }
        }
        bounds.push_back(end);
        return bounds;
    }

    // Pass 3: [start, end) of a paragraph into lines, as ranges.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> BreakLines(std::uint32_t start, std::uint32_t end)
    {
        const std::u16string& text = Text();
        const std::uint32_t length = end - start;
        // Prefix sums of the advance of each unit.
        std::vector<float> prefix(length + 1, 0.0f);
        {
            std::vector<float> advances(length, 0.0f);
            std::vector<ShapedGlyph> glyphs;
            const auto bounds = RunBounds(start, end);
            for (std::size_t r = 0; r + 1 < bounds.size(); ++r) {
                glyphs.clear();
                Shape(start, end, bounds[r], bounds[r + 1], glyphs);
                for (const auto& g : glyphs) {
                    // A cluster's whole advance goes to its first unit and the others stay 0: an
                    // "fi" ligature 10 wide gives 10 and 0.
                    advances[g.cluster - start] += g.advance;
                }
            }
            for (std::uint32_t i = 0; i < length; ++i) {
                prefix[i + 1] = prefix[i] + advances[i];
            }
        }
        const float wrap = settings->wrapWidth;
        // Without a positive wrap width the paragraph stays on one line.
        if (wrap <= 0.0f) {
            return { { start, end } };
        }

        // The iterators keep a reference to this string while they run.
        const icu::UnicodeString paragraph(false, text.data() + start, static_cast<std::int32_t>(length));
        // Offsets relative to the paragraph, from 0 up to its length. The fallback skips trailing
        // surrogates so that no pair is cut in two.
        auto boundaries = [&](icu::BreakIterator* iterator) {
            std::vector<std::uint32_t> result;
            if (iterator) {
                iterator->setText(paragraph);
                for (std::int32_t p = iterator->first(); p != icu::BreakIterator::DONE; p = iterator->next()) {
                    result.push_back(static_cast<std::uint32_t>(p));
                }
            } else {
                for (std::uint32_t i = 0; i <= length; ++i) {
                    if (i == length || !U16_IS_TRAIL(text[start + i])) {
                        result.push_back(i);
                    }
                }
            }
            return result;
        };
        const auto breaks = boundaries(lineBreaks.get());
        std::vector<std::uint32_t> clusters;

        // Blanks hanging over the end of a line do not count towards its width.
        auto trimEnd = [&](std::uint32_t from, std::uint32_t to) {
            while (to > from && IsBlank(text[start + to - 1])) {
                --to;
            }
            return to;
        };
        auto width = [&](std::uint32_t from, std::uint32_t to) { return prefix[to] - prefix[from]; };
        // Absorbs rounding in the prefix sums, so that a word exactly as wide as the box is not
        // pushed out or broken.
        constexpr float Tolerance = 0.001f;

        std::vector<std::pair<std::uint32_t, std::uint32_t>> lines;
        std::uint32_t lineStart = 0;
        // The furthest break known to fit on the current line; it has meaning only while haveFit
        // is set.
        std::uint32_t lastFit = 0;
        bool haveFit = false;
        for (std::size_t k = 1; k < breaks.size(); ++k) {
            const std::uint32_t b = breaks[k];
            // Tries the same break again after each line that is closed, because what remains may
            // still be too wide. With wrap 100, a word of 60, a blank of 5 and a word of 50 make
            // 115: the line closes after the blank, and the second word is then measured alone and
            // fits.
            while (true) {
                const std::uint32_t e = trimEnd(lineStart, b);
                if (width(lineStart, e) <= wrap + Tolerance) {
                    lastFit = b;
                    haveFit = true;
                    break;
                }
                if (haveFit && lastFit > lineStart) {
                    lines.emplace_back(start + lineStart, start + lastFit);
                    lineStart = lastFit;
                    haveFit = false;
                    continue;
                }
                // A word alone is wider than the line: break it between
                // grapheme clusters, at least one per line.
                if (clusters.empty()) {
                    clusters = boundaries(graphemes.get());
                }
                std::uint32_t cut = 0;
                for (std::uint32_t p : clusters) {
                    if (p <= lineStart) {
                        continue;
                    }
                    // The width test is skipped until a first cluster has been taken, so every
                    // pass moves forward even in a box narrower than one character. With wrap 25
                    // and letters 10 wide, the cut falls after two.
                    if (p > e || (cut != 0 && width(lineStart, p) > wrap + Tolerance)) {
                        break;
                    }
                    cut = p;
                }
                // No grapheme boundary lies inside the word, so it is kept whole and overflows.
                if (cut == 0) {
                    cut = e;
                }
                out->brokeWords = out->brokeWords || cut < e;
                lines.emplace_back(start + lineStart, start + cut);
                // The blanks after a broken word end its last piece.
                lineStart = cut >= e ? b : cut;
                haveFit = false;
                // The word and its blanks are used up, so go on to the next break.
                if (lineStart == b) {
                    break;
                }
            }
        }
        // The loop closes a line only once something does not fit, so the last fitting stretch is
        // still pending here.
        if (lineStart < length || lines.empty()) {
            lines.emplace_back(start + lineStart, end);
        }
        return lines;
    }

    // Pass 4: one line, reordered and placed with its pen at x 0.
    void PlaceLine(std::uint32_t lineStart, std::uint32_t lineEnd, UBiDi* paragraphBidi, std::uint32_t paragraphStart,
        bool rightToLeft, int metricsStyle, std::vector<float>& penXs)
    {
        const std::u16string& text = Text();
        std::uint32_t contentEnd = lineEnd;
        // Trailing blanks are neither shaped nor measured, so they do not shift centred or
        // right-aligned text. A line of blanks alone ends up empty and takes its height from
        // metricsStyle.
        while (contentEnd > lineStart && IsBlank(text[contentEnd - 1])) {
            --contentEnd;
        }
        TextLine line;
        line.firstGlyph = static_cast<int>(out->glyphs.size());
        line.textStart = lineStart;
        line.textEnd = contentEnd;
        line.rightToLeft = rightToLeft;

        float lineGap = 0.0f;
        // Raises the line's metrics to cover one style. It uses the style's primary face even
        // where a fallback face supplies the glyphs, so a stray fallback character does not change
        // the line height.
        auto grow = [&](int styleIndex) {
            const TextStyle& style = rich->Styles()[styleIndex];
            const float size = QuantiseSize(style.sizePx);
            const FontFace* face = PrimaryFace(style, styleIndex);
            line.ascent = std::max(line.ascent, face->Ascender(size));
            line.descent = std::max(line.descent, face->Descender(size));
            lineGap = std::max(lineGap, face->LineGap(size));
        };
        if (contentEnd == lineStart) {
            grow(metricsStyle);
        }
        for (std::uint32_t i = lineStart; i < contentEnd; ++i) {
            if (i == lineStart || rich->StyleIndexAt(i) != rich->StyleIndexAt(i - 1)) {
                grow(rich->StyleIndexAt(i));
            }
        }

        // Visual runs of the line; without bidi data, one run in the
        // paragraph direction.
        std::vector<std::tuple<std::uint32_t, std::uint32_t, bool>> visualRuns;
        if (contentEnd > lineStart) {
            BidiPtr lineBidi(ubidi_open());
            UErrorCode status = U_ZERO_ERROR;
            if (paragraphBidi && lineBidi) {
                // Level data belongs to the paragraph, so offsets are relative to its start. The
                // line object depends on the paragraph's, which must not be analysed anew while
                // this one is in use.
                ubidi_setLine(paragraphBidi, static_cast<std::int32_t>(lineStart - paragraphStart),
                    static_cast<std::int32_t>(contentEnd - paragraphStart), lineBidi.get(), &status);
            } else {
                // An error status sends both a missing analysis and a failed allocation to the
                // single-run fallback below.
                status = U_ILLEGAL_ARGUMENT_ERROR;
            }
            const std::int32_t runs = U_SUCCESS(status) ? ubidi_countRuns(lineBidi.get(), &status) : 0;
            if (U_SUCCESS(status) && runs > 0) {
                for (std::int32_t r = 0; r < runs; ++r) {
                    std::int32_t logicalStart = 0;
                    std::int32_t runLength = 0;
                    const UBiDiDirection dir = ubidi_getVisualRun(lineBidi.get(), r, &logicalStart, &runLength);
                    // ICU returns run starts relative to the line; they become indexes into the
                    // whole text.
                    visualRuns.emplace_back(lineStart + logicalStart, lineStart + logicalStart + runLength, dir == UBIDI_RTL);
                }
            } else {
                visualRuns.emplace_back(lineStart, contentEnd, rightToLeft);
            }
        }

        float pen = 0.0f;
        std::vector<ShapedGlyph> shaped;
        for (const auto& [runStart, runEnd, runRtl] : visualRuns) {
            auto bounds = RunBounds(runStart, runEnd);
            const std::size_t pieces = bounds.size() - 1;
            for (std::size_t p = 0; p < pieces; ++p) {
                // Pieces are stored in logical order, so a right-to-left run takes them from the
                // back: bounds 0, 4, 10 are placed as [4, 10), then [0, 4).
                const std::size_t piece = runRtl ? pieces - 1 - p : p;
                shaped.clear();
                // The context is this line and not the paragraph, so letters do not join across a
                // line break. Advances may therefore differ a little from those BreakLines
                // measured.
                Shape(lineStart, contentEnd, bounds[piece], bounds[piece + 1], shaped);
                const UnitAttributes& a = attributes[bounds[piece]];
                for (const auto& g : shaped) {
                    // The style comes from the cluster's first character, so a ligature spanning
                    // two colours is drawn in the first.
                    const TextStyle& style = rich->StyleAt(g.cluster);
                    PositionedGlyph placed;
                    placed.faceId = a.face;
                    placed.glyphIndex = g.glyph;
                    placed.sizePx = a.sizePx;
                    // Offsets move the drawn glyph only; the pen advances independently of them.
                    placed.x = pen + g.xOffset;
                    placed.y = g.yOffset; // baseline added once the line's place is known
                    placed.advance = g.advance;
                    placed.color = style.color;
                    placed.cluster = g.cluster;
                    out->glyphs.push_back(placed);
                    // Parallel to the glyph list: the pen position without the offset, which
                    // Layout needs for the mark boxes.
                    penXs.push_back(pen);
                    pen += g.advance;
                }
            }
        }
        line.glyphCount = static_cast<int>(out->glyphs.size()) - line.firstGlyph;
        // Includes the character spacing after the last cluster.
        line.width = pen;
        out->lines.push_back(line);
        lineGaps.push_back(lineGap);
    }
};

TextShaper::TextShaper(const FontLibrary& fonts)
    : impl_(std::make_unique<Impl>(fonts))
{
}

// Defined here, where Impl is a complete type, because the unique_ptr has to delete it.
TextShaper::~TextShaper() = default;

TextLayout TextShaper::Layout(std::string_view richText, const TextLayoutSettings& requested)
{
    // Widgets pass through numbers from layouts and scripts: keep a NaN from
    // turning every comparison below false.
    TextLayoutSettings settings = requested;
    auto finiteOr = [](float value, float fallback) { return std::isfinite(value) ? value : fallback; };
    settings.fontSize = finiteOr(settings.fontSize, 32.0f);
    settings.wrapWidth = finiteOr(settings.wrapWidth, 0.0f);
    settings.lineSpacing = finiteOr(settings.lineSpacing, 0.0f);
    settings.characterSpacing = finiteOr(settings.characterSpacing, 0.0f);

    TextLayout layout;
    TextStyle base;
    // Percentage sizes and line spacing are taken from this rounded size.
    base.sizePx = QuantiseSize(settings.fontSize);
    base.color = settings.color;
    const RichText rich = RichText::Parse(richText, base);
    layout.text = rich.Text();
    layout.boxWidth = std::max(0.0f, settings.wrapWidth);
    // Empty text returns with no lines and zero height, before any per-call state is set.
    if (rich.Text().empty()) {
        return layout;
    }

    Impl& impl = *impl_;
    impl.rich = &rich;
    impl.settings = &settings;
    impl.out = &layout;
    impl.assetOfStyle.clear();
    for (const auto& style : rich.Styles()) {
        // A style without its own font uses the asset named in the settings.
        impl.assetOfStyle.push_back(impl_->fonts.ResolveAsset(style.fontAsset.empty() ? settings.fontAsset : style.fontAsset));
        if (!impl.assetOfStyle.back()) {
            Log::Error("[TextShaper] No font loaded; text left empty");
            // One style without a font empties the whole result, including text that other styles
            // could show.
            return TextLayout {};
        }
    }
    const std::u16string& text = rich.Text();
    impl.attributes.assign(text.size(), UnitAttributes {});
    impl.lineGaps.clear();

    std::vector<float> penXs;
    // One object serves all paragraphs in turn. Each Analyse replaces its contents, so a
    // paragraph's lines must be placed before the next is analysed.
    BidiPtr bidi(ubidi_open());
    std::uint32_t paragraphStart = 0;
    // Using <= lets a final line break produce an empty last line: "a\n" has length 2, and the
    // pass that starts at 2 places it.
    while (paragraphStart <= text.size()) {
        std::uint32_t paragraphEnd = paragraphStart;
        while (paragraphEnd < text.size() && text[paragraphEnd] != u'\n') {
            ++paragraphEnd;
        }
        // An empty line takes its height from the style at its break.
        const int metricsStyle = paragraphEnd < text.size() ? rich.StyleIndexAt(paragraphEnd)
                                                            : rich.StyleIndexAt(text.size() - 1);
        if (paragraphEnd == paragraphStart) {
            const bool rtl = settings.direction == TextDirection::RightToLeft;
            impl.PlaceLine(paragraphStart, paragraphStart, nullptr, paragraphStart, rtl, metricsStyle, penXs);
        } else {
            const bool analysed = impl.Analyse(paragraphStart, paragraphEnd, bidi.get());
            // The paragraph level can be read from the bidi object only if the analysis succeeded;
            // otherwise only an explicit request gives right to left.
            const bool rtl = analysed ? (ubidi_getParaLevel(bidi.get()) & 1) != 0
                                      : settings.direction == TextDirection::RightToLeft;
            UBiDi* paragraphBidi = analysed ? bidi.get() : nullptr;
            for (const auto& [lineStart, lineEnd] : impl.BreakLines(paragraphStart, paragraphEnd)) {
                impl.PlaceLine(lineStart, lineEnd, paragraphBidi, paragraphStart, rtl, metricsStyle, penXs);
            }
        }
        paragraphStart = paragraphEnd + 1;
    }

    // Vertical placement: each line's ascent below the previous line's
    // descent, gap and the extra line spacing.
    const float extraSpacing = settings.lineSpacing / 100.0f * base.sizePx;
    float baseline = 0.0f;
    for (std::size_t i = 0; i < layout.lines.size(); ++i) {
        TextLine& line = layout.lines[i];
        if (i == 0) {
            baseline = -line.ascent;
        } else {
            const TextLine& previous = layout.lines[i - 1];
            // With ascent 12, descent 4, gap 1 and no extra spacing, the baselines are -12 and -12
            // - (4 + 1 + 12) = -29.
            baseline -= previous.descent + impl.lineGaps[i - 1] + extraSpacing + line.ascent;
        }
        line.baselineY = baseline;
        layout.width = std::max(layout.width, line.width);
    }
    // Measured down to the last line's descent, without its gap: a baseline of -29 and descent 4
    // give 33.
    layout.height = layout.lines.empty() ? 0.0f : -(layout.lines.back().baselineY - layout.lines.back().descent);
    // This must come after the widest line is known and before alignment, which divides up the box
    // width.
    if (settings.wrapWidth <= 0.0f) {
        layout.boxWidth = layout.width;
    }

    // Alignment, then the mark boxes from the placed glyphs.
    for (int li = 0; li < layout.LineCount(); ++li) {
        TextLine& line = layout.lines[li];
        // In a box of 100, a line of 60 starts at 20 when centred and at 40 when right-aligned.
        // The room is negative if a single cluster is wider than the box.
        const float room = layout.boxWidth - line.width;
        line.left = settings.alignment == TextAlignment::Center ? room / 2.0f
            : settings.alignment == TextAlignment::Right        ? room
                                                                : 0.0f;
        // Points into layout.marks, whose growth can move the elements, so it is set again after
        // each push_back. Starting every line with null gives a mark that spans lines one box on
        // each.
        MarkRect* open = nullptr;
        int openId = -1;
        for (int g = line.firstGlyph; g < line.firstGlyph + line.glyphCount; ++g) {
            PositionedGlyph& glyph = layout.glyphs[g];
            glyph.x += line.left;
            glyph.y += line.baselineY;
            // Boxes follow the pen rather than the drawn position, so glyph offsets leave no dents
            // in them.
            const float penX = penXs[g] + line.left;
            const TextStyle& style = rich.StyleAt(glyph.cluster);
            // An unmarked glyph ends the box, so a mark that reordering has split on screen gets
            // separate boxes.
            if (style.markId < 0) {
                open = nullptr;
                openId = -1;
                continue;
            }
            if (!open || openId != style.markId) {
                layout.marks.push_back(MarkRect { penX, line.baselineY - line.descent, 0.0f, line.ascent + line.descent,
                    style.markColor, li });
                open = &layout.marks.back();
                openId = style.markId;
            }
            // The right edge is worked out before x moves, since it depends on the old x and
            // width.
            const float right = std::max(open->x + open->width, penX + glyph.advance);
            open->x = std::min(open->x, penX);
            open->width = right - open->x;
        }
    }
    // These point at locals of this call and must not outlive it.
    impl.rich = nullptr;
    impl.settings = nullptr;
    impl.out = nullptr;
    return layout;
}

}
