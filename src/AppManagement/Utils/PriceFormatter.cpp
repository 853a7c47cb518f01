/*
 * Turns a number with a currency code into a price for display in a locale. The input is trimmed
 * and parsed by hand, ICU groups the number, and a fixed table gives the symbol and the side it
 * stands on. A step that fails hands back the raw text, so the caller still has something to show.
 */
#include "AppManagement/Utils/PriceFormatter.h"

#include "AppManagement/Utils/UnicodeText.h"
#include "engine/core/Log.h"

#include <cerrno>
#include <cstdlib>
#include <unicode/locid.h>
#include <unicode/numberformatter.h> // grouped integers per locale
#include <unicode/unistr.h>

namespace Utils {

const std::map<std::string, PriceFormatter::Cur>& PriceFormatter::Map()
{
    static const std::map<std::string, Cur> map {
        { "EUR", { "\u20AC", false } },
        { "CHF", { "CHF", false } },
        { "DKK", { "kr", false } },
        { "NOK", { "kr", false } },
        { "SEK", { "kr", false } },
        { "CZK", { "K\u010D", false } },
        { "HUF", { "Ft", false } },
        { "PLN", { "z\u0142", false } },
        { "RON", { "lei", false } },
        { "BGN", { "\u043B\u0432.", false } },
        { "RSD", { "RSD", false } },
        { "TRY", { "\u20BA", true } },
        { "GBP", { "\u00A3", true } },
        { "USD", { "$", true } },
        { "CAD", { "$", true } },
        { "AUD", { "$", true } },
        { "JPY", { "\u00A5", true } },
        { "CNY", { "\u00A5", true } },
        { "MAD", { "DH", false } },
    };
    return map;
}

namespace {

bool KnownLocale(const icu::Locale& loc)
{
    if (loc.isBogus() || std::string(loc.getLanguage()).empty()) {
        return false;
    }
    int32_t count = 0;
    const icu::Locale* available = icu::Locale::getAvailableLocales(count);
    for (int32_t i = 0; i < count; ++i) {
        // Only the language is compared, so a region ICU has no data for still passes when its
        // language is known.
        if (std::string(available[i].getLanguage()) == loc.getLanguage()) {
            return true;
        }
    }
    return false;
}

}

std::string PriceFormatter::FormatPrice(const std::string& raw, const std::string& locale)
{
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(raw);
    int32_t begin = 0, end = text.length();
    while (begin < end && IsRegexSpace(text.char32At(begin))) {
        begin += U16_LENGTH(text.char32At(begin));
    }
    while (end > begin && IsRegexSpace(text.char32At(end - 1))) {
        end -= U16_LENGTH(text.char32At(end - 1));
    }
    if (begin == end) {
        return raw;
    }
    // Digits, optional white space, three ASCII letters, nothing else.
    int32_t i = begin;
    std::string digits;
    while (i < end && text.charAt(i) >= '0' && text.charAt(i) <= '9') {
        digits += static_cast<char>(text.charAt(i));
        ++i;
    }
    if (digits.empty()) {
        return raw;
    }
    while (i < end && IsRegexSpace(text.char32At(i))) {
        i += U16_LENGTH(text.char32At(i));
    }
    // What is left must be exactly the code, so "25990EUR" passes and "25990 EURO" does not.
    if (end - i != 3) {
        return raw;
    }
    std::string code;
    for (; i < end; ++i) {
        UChar c = text.charAt(i);
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
            return raw;
        }
        // Lower case is 32 above upper case in ASCII, so 'e' (101) becomes 'E' (69), as the
        // table's keys need.
        code += static_cast<char>(c >= 'a' ? c - 32 : c);
    }

    // strtoull sets errno on overflow but doesn't clear it, so an older ERANGE would otherwise
    // reject a good number.
    errno = 0;
    char* parsedEnd = nullptr;
    unsigned long long value = std::strtoull(digits.c_str(), &parsedEnd, 10);
    if (errno == ERANGE || *parsedEnd != '\0') {
        return raw;
    }

    UErrorCode localeStatus = U_ZERO_ERROR;
    icu::Locale loc = icu::Locale::forLanguageTag(locale, localeStatus);
    if (U_FAILURE(localeStatus) || !KnownLocale(loc)) {
        engine::Log::Error("[PriceFormatter] Unknown locale : " + locale);
        return raw;
    }
    UErrorCode status = U_ZERO_ERROR;
    // The value goes in as decimal text because it may lie above the signed 64-bit range; leading
    // zeros are gone by now, so 007 shows as 7.
    auto formatted = icu::number::NumberFormatter::withLocale(loc)
                         .precision(icu::number::Precision::integer())
                         .formatDecimal(std::to_string(value), status);
    if (U_FAILURE(status)) {
        return raw;
    }
    std::string number;
    formatted.toString(status).toUTF8String(number);
    if (U_FAILURE(status)) {
        return raw;
    }

    const auto& map = Map();
    auto it = map.find(code);
    if (it == map.end()) {
        return number + "\u00A0" + code;
    }
    // In "en-US", "1500 USD" gives "$1,500" and "1500 CHF" gives "1,500 CHF"; only a trailing
    // symbol is set off by a no-break space.
    return it->second.Prefix ? it->second.Symbol + number : number + "\u00A0" + it->second.Symbol;
}

}
