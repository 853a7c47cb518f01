#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The one gate for JSON from outside (documents, glTF, offers, stored
// preferences): a text too large or nested too deep is refused before any
// recursive parser or serializer sees it, since both recurse once per level
// and a hostile text would overflow the stack.
struct JsonLimits {
    // Deeper than any document the showroom reads.
    static constexpr int DefaultMaxDepth = 64;
    static constexpr size_t DefaultMaxBytes = 64u * 1024u * 1024u;

    // True when `text` fits; otherwise false with `error` saying why
    // ("nested 100000 deep, more than 64", "70000000 bytes, more than ...").
    // It scans brackets outside strings only: it does not validate the JSON.
    static bool Check(std::string_view text, std::string& error, int maxDepth = DefaultMaxDepth, size_t maxBytes = DefaultMaxBytes);
};

}
