#include "AppManagement/ArabicShaper.h"

#include "engine/core/Log.h"

#include <unicode/ushape.h> // contextual letter forms
#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include <vector>

namespace {

constexpr char16_t RightToLeftMark = 0x200F;

std::u16string ToUtf16(std::string_view text)
{
    std::u16string out;
    if (text.empty()) {
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // Malformed UTF-8 becomes U+FFFD rather than failing the whole text.
    u_strFromUTF8WithSub(nullptr, 0, &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return out;
    }
    status = U_ZERO_ERROR;
    out.resize(static_cast<size_t>(length));
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), length, &length, text.data(), static_cast<int32_t>(text.size()), 0xFFFD,
        nullptr, &status);
    if (U_FAILURE(status)) {
        out.clear();
    }
    return out;
}

std::string ToUtf8(const std::u16string& text)
{
    std::string out;
    if (text.empty()) {
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8WithSub(nullptr, 0, &length, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), 0xFFFD,
        nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) {
        return out;
    }
    status = U_ZERO_ERROR;
    out.resize(static_cast<size_t>(length));
    u_strToUTF8WithSub(out.data(), length, &length, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()), 0xFFFD,
        nullptr, &status);
    if (U_FAILURE(status)) {
        out.clear();
    }
    return out;
}

// One rich-text tag opened in the text. Tags are zero-width: they are lifted
// out before shaping and reordering and written back around the characters
// they style, so a tag never ends up turned round ("</b>" read as "<b/>").
struct OpenTag {
    int id;
    std::u16string name;
    std::u16string text; // as written, brackets included
};
using TagStack = std::vector<OpenTag>;

bool IsStyleTagName(const std::u16string& name)
{
    return name == u"b" || name == u"i" || name == u"size" || name == u"color" || name == u"font" || name == u"mark";
}

std::u16string Lower(std::u16string s)
{
    for (auto& c : s) {
        if (c >= u'A' && c <= u'Z') {
            c = static_cast<char16_t>(c - u'A' + u'a');
        }
    }
    return s;
}

// A line with its tags lifted out: the plain text and, per code unit, the
// tags in force.
struct StyledLine {
    std::u16string plain;
    std::vector<int> stackOf; // index into stacks
    std::vector<TagStack> stacks;
};

// Pass 1 of a line: lift the style tags out. `open` carries the tags still
// open from the previous lines; anything that is not a style tag stays text.
StyledLine LiftTags(const std::u16string& line, TagStack& open, int& nextId)
{
    StyledLine out;
    out.stacks.push_back(open);
    for (size_t i = 0; i < line.size();) {
        if (line[i] == u'<') {
            const size_t close = line.find(u'>', i + 1);
            if (close != std::u16string::npos) {
                std::u16string inner = line.substr(i + 1, close - i - 1);
                const bool closing = !inner.empty() && inner[0] == u'/';
                std::u16string name = Lower(closing ? inner.substr(1) : inner.substr(0, inner.find(u'=')));
                if (IsStyleTagName(name)) {
                    if (closing) {
                        // A closing tag without its opening one is dropped.
                        for (size_t k = open.size(); k-- > 0;) {
                            if (open[k].name == name) {
                                open.erase(open.begin() + static_cast<std::ptrdiff_t>(k));
                                break;
                            }
                        }
                    } else {
                        open.push_back(OpenTag { nextId++, name, line.substr(i, close - i + 1) });
                    }
                    out.stacks.push_back(open);
                    i = close + 1;
                    continue;
                }
            }
        }
        out.plain.push_back(line[i]);
        out.stackOf.push_back(static_cast<int>(out.stacks.size()) - 1);
        ++i;
    }
    return out;
}

// Pass 2: contextual forms in logical order, at the same length: a lam-alef
// ligature leaves a filler blank where its second letter was, so every
// unit keeps its index (and its tags).
bool ShapeLetters(const std::u16string& line, std::u16string& out)
{
    const uint32_t options = U_SHAPE_LETTERS_SHAPE | U_SHAPE_LENGTH_FIXED_SPACES_NEAR | U_SHAPE_TEXT_DIRECTION_LOGICAL;
    UErrorCode status = U_ZERO_ERROR;
    out.resize(line.size());
    const int32_t written = u_shapeArabic(reinterpret_cast<const UChar*>(line.data()), static_cast<int32_t>(line.size()),
        reinterpret_cast<UChar*>(out.data()), static_cast<int32_t>(out.size()), options, &status);
    if (U_FAILURE(status) || written != static_cast<int32_t>(line.size())) {
        engine::Log::Error(std::string("[ArabicShaper] Shaping failed: ") + u_errorName(status));
        return false;
    }
    return true;
}

// A unit that belongs to the character before it: a combining mark or the
// second half of a surrogate pair.
bool IsTrailing(char16_t c)
{
    if (U16_IS_TRAIL(c)) {
        return true;
    }
    const int8_t type = u_charType(c);
    return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

// Pass 3: write the units back, opening and closing tags where the tags in
// force change, all closed at the line's end.
std::u16string Emit(const StyledLine& styled, const std::u16string& shaped)
{
    std::u16string out;
    TagStack written;
    auto moveTo = [&](const TagStack& wanted) {
        size_t common = 0;
        while (common < written.size() && common < wanted.size() && written[common].id == wanted[common].id) {
            ++common;
        }
        while (written.size() > common) {
            out += u"</" + written.back().name + u">";
            written.pop_back();
        }
        for (size_t k = common; k < wanted.size(); ++k) {
            out += wanted[k].text;
            written.push_back(wanted[k]);
        }
    };
    for (size_t i = 0; i < shaped.size(); ++i) {
        // The blank a lam-alef ligature left behind is no text of the author's.
        if (shaped[i] == u' ' && styled.plain[i] != u' ') {
            continue;
        }
        moveTo(styled.stacks[static_cast<size_t>(styled.stackOf[i])]);
        out.push_back(shaped[i]);
    }
    moveTo({});
    return out;
}

// A line ends at a line feed or at a "<br>" tag.
size_t LineEnd(const std::u16string& s, size_t from, size_t& separatorLength)
{
    for (size_t i = from; i < s.size(); ++i) {
        if (s[i] == u'\n') {
            separatorLength = 1;
            return i;
        }
        if (s[i] == u'<' && i + 3 < s.size() && Lower(s.substr(i, 4)) == u"<br>") {
            separatorLength = 4;
            return i;
        }
    }
    separatorLength = 0;
    return s.size();
}

std::string Process(std::string_view text, bool markRightToLeft)
{
    const std::u16string source = ToUtf16(text);
    if (source.empty()) {
        return std::string(text);
    }
    std::u16string result;
    result.reserve(source.size() + 8);
    TagStack open;
    int nextId = 0;
    for (size_t start = 0;;) {
        size_t separatorLength = 0;
        const size_t end = LineEnd(source, start, separatorLength);
        std::u16string line = source.substr(start, end - start);
        // A "\r" at either end of a line is a line-end mark, not text to shape.
        size_t lead = 0;
        while (lead < line.size() && line[lead] == u'\r') {
            ++lead;
        }
        size_t trail = 0;
        while (trail < line.size() - lead && line[line.size() - 1 - trail] == u'\r') {
            ++trail;
        }
        result.append(lead, u'\r');
        const StyledLine styled = LiftTags(line.substr(lead, line.size() - lead - trail), open, nextId);
        std::u16string shaped;
        if (!styled.plain.empty() && !ShapeLetters(styled.plain, shaped)) {
            return std::string(text);
        }
        // Vowel marks go back to their combining form, so that they still
        // sit on their letter when drawn (the shaper gives them spacing forms).
        for (size_t k = 0; k < shaped.size(); ++k) {
            if (IsTrailing(styled.plain[k]) && !U16_IS_SURROGATE(styled.plain[k])) {
                shaped[k] = styled.plain[k];
            }
        }
        if (markRightToLeft && !styled.plain.empty()) {
            result.push_back(RightToLeftMark);
        }
        result += Emit(styled, shaped);
        result.append(trail, u'\r');
        if (end == source.size()) {
            break;
        }
        result += source.substr(end, separatorLength);
        start = end + separatorLength;
    }
    return ToUtf8(result);
}

}

std::string ArabicShaper::Fix(std::string_view text) { return Process(text, true); }

std::string ArabicShaper::FixLines(std::string_view text, bool rightToLeft) { return Process(text, !rightToLeft); }

