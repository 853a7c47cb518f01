#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace tools {

// Stored car model bundles are scrambled with a repeating-key XOR: byte i is
// XORed with the low 8 bits of the pass phrase's character at i modulo its
// length. The same call scrambles and unscrambles, so the packer and the
// showroom's loader only have to agree on the pass phrase, a build setting.
class BundleScrambler {
public:
    // An empty pass phrase leaves the bytes as they are.
    static std::vector<std::uint8_t> Scramble(std::span<const std::uint8_t> bytes, std::string_view passPhrase);
    static void ScrambleInPlace(std::span<std::uint8_t> bytes, std::string_view passPhrase);
};

}
