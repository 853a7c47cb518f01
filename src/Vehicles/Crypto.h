#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace HalvexPortal {

// The scrambling of stored car model bundles: a repeating-key XOR with the
// build's pass phrase. It keeps casual readers out of the bundles and is no
// protection; it must stay byte for byte what the bundle packer writes, so
// the pass phrase is a build setting shared with the packer.
class Crypto {
public:
    // Output byte i = input byte i XOR the low 8 bits of the pass phrase's
    // character at i modulo its length. The same call scrambles and
    // unscrambles.
    static std::vector<std::uint8_t> EncryptBasic(std::span<const std::uint8_t> bytes);
    // The same in place, so a large bundle is not held twice. `streamOffset`
    // is where these bytes start in the whole scrambled stream, so a bundle
    // can be unscrambled chunk by chunk as it is read, with the same result
    // as all at once.
    static void EncryptBasicInPlace(std::span<std::uint8_t> bytes, std::size_t streamOffset = 0);

    // The pass phrase the content server's bundles were scrambled with.
    static const std::string_view passPhrase;
};

}
