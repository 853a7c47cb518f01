#pragma once

#include <string>

namespace Utils {

class StringHelper {
public:
    // Normalises a label for comparison: accents stripped; then only ASCII
    // letters, digits, white space and "+" kept (letters of other alphabets
    // go too); runs of white space become one blank; ends trimmed. Letter
    // case is kept.
    static std::string CleanString(const std::string& input);
    // The text with its letters' accents taken off ("Édition" gives
    // "Edition"); everything else as it was, in UTF-8.
    static std::string StripAccents(const std::string& input);
    // The text upper-cased by the root locale's rules, so it reads the same
    // whatever the device's language ("é" becomes "É", "i" never a dotted I).
    static std::string ToUpper(const std::string& input);
};

}
