/*
 * Normalises UTF-8 text by way of ICU's UTF-16 strings. Accent removal is one shared helper, used
 * by itself or as the first step of label cleaning, which then filters characters and joins blanks
 * in a single pass. If the helper fails, both callers return an empty text rather than the input.
 */
#include "AppManagement/Utils/StringHelper.h"

#include "AppManagement/Utils/UnicodeText.h"

#include <unicode/locid.h> // locale-independent upper-casing
#include <unicode/normalizer2.h> // NFD and NFC
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <optional>

namespace Utils {

namespace {

// `text` decomposed, its combining accents dropped and composed again; nothing on an ICU failure.
std::optional<icu::UnicodeString> WithoutAccents(const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    // ICU calls do nothing once status holds a failure, so one check covers both lookups.
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    icu::UnicodeString decomposed = nfd->normalize(text, status);
    icu::UnicodeString stripped;
    for (int32_t i = 0; i < decomposed.length();) {
        UChar32 c = decomposed.char32At(i);
        // NFD has split É into E and U+0301, a non-spacing mark, so only the E is kept.
        if (u_charType(c) != U_NON_SPACING_MARK) {
            stripped.append(c);
        }
        i += U16_LENGTH(c);
    }
    // Composing again rejoins what NFD split besides accents, such as Hangul syllables.
    icu::UnicodeString composed = nfc->normalize(stripped, status);
    if (U_FAILURE(status)) {
        return std::nullopt;
    }
    return composed;
}

}

std::string StringHelper::StripAccents(const std::string& input)
{
    const auto stripped = WithoutAccents(icu::UnicodeString::fromUTF8(input));
    std::string out;
    if (stripped) {
        stripped->toUTF8String(out);
    }
    return out;
}

std::string StringHelper::CleanString(const std::string& input)
{
    if (input.empty()) {
        return "";
    }
    const auto stripped = WithoutAccents(icu::UnicodeString::fromUTF8(input));
    if (!stripped) {
        return "";
    }
    const icu::UnicodeString& composed = *stripped;
    std::string out;
    bool pendingSpace = false;
    for (int32_t i = 0; i < composed.length();) {
        UChar32 c = composed.char32At(i);
        i += U16_LENGTH(c);
        if (IsRegexSpace(c)) {
            // A blank is only noted here and written before the next kept character, so leading
            // and trailing ones vanish: " Édition - 2 " gives "Edition 2".
            pendingSpace = !out.empty();
            continue;
        }
        bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+';
        if (!keep) {
            // Removed characters leave their neighbouring blanks to collapse into one.
            continue;
        }
        if (pendingSpace) {
            out += ' ';
            pendingSpace = false;
        }
        out += static_cast<char>(c);
    }
    return out;
}

std::string StringHelper::ToUpper(const std::string& input)
{
    auto s = icu::UnicodeString::fromUTF8(input);
    // Full case mapping can lengthen the text: ß becomes SS.
    s.toUpper(icu::Locale::getRoot());
    std::string out;
    s.toUTF8String(out);
    return out;
}

}
