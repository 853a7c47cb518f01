/*
 * Measures a JSON text without parsing it: size first, then one loop that tracks bracket depth and
 * string state, so its own stack use does not grow with nesting.
 */
#include "engine/core/JsonLimits.h"

namespace engine {

bool JsonLimits::Check(std::string_view text, std::string& error, int maxDepth, size_t maxBytes)
{
    if (text.size() > maxBytes) {
        error = std::to_string(text.size()) + " bytes, more than " + std::to_string(maxBytes);
        return false;
    }
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char ch : text) {
        if (inString) {
            // An escape covers exactly one character: in "\\" the second backslash is consumed
            // here, so the quote after it closes the string.
            if (escaped) {
                escaped = false;
            } else if (ch == '\\') {
                escaped = true;
            } else if (ch == '"') {
                inString = false;
            }
            continue;
        }
        switch (ch) {
        case '"':
            inString = true;
            break;
        case '[':
        case '{':
            // With maxDepth 64, the 64th open bracket passes and the 65th is refused.
            if (++depth > maxDepth) {
                error = "nested more than " + std::to_string(maxDepth) + " deep";
                return false;
            }
            break;
        case ']':
        case '}':
            --depth;
            break;
        default:
            break;
        }
    }
    return true;
}

}
