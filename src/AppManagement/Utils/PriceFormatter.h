#pragma once

#include <map>
#include <string>

namespace Utils {

class PriceFormatter {
public:
    struct Cur {
        std::string Symbol;
        bool Prefix { false };
    };

    // "25990 EUR" in "fr-FR" gives "25 990 €" (U+202F between groups, U+00A0
    // before the symbol). Anything that is not digits followed by a
    // three-letter code comes back unchanged, and so does a number that does
    // not fit 64 bits or an unknown locale (with an error line).
    static std::string FormatPrice(const std::string& raw, const std::string& locale);

    // Currency code (upper case) to its display; read-only after first use.
    static const std::map<std::string, Cur>& Map();
};

}
