#pragma once

#include <unicode/uchar.h>

namespace Utils {

// White space as the regular expressions of the showroom's documents mean
// "\s": the ASCII controls tab to carriage return, U+0085, and every Unicode
// space, line and paragraph separator (no-break spaces included).
inline bool IsRegexSpace(UChar32 c)
{
    if ((c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85) {
        return true;
    }
    auto t = u_charType(c);
    return t == U_SPACE_SEPARATOR || t == U_LINE_SEPARATOR || t == U_PARAGRAPH_SEPARATOR;
}

}
