/*
 * XORs bytes with a repeating pass phrase; Scramble copies its input and runs ScrambleInPlace on
 * the copy, leaving the caller's bytes untouched.
 */
#include "common/BundleScrambler.h"

namespace tools {

std::vector<std::uint8_t> BundleScrambler::Scramble(std::span<const std::uint8_t> bytes, std::string_view passPhrase)
{
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    ScrambleInPlace(out, passPhrase);
    return out;
}

void BundleScrambler::ScrambleInPlace(std::span<std::uint8_t> bytes, std::string_view passPhrase)
{
    // The loop reads passPhrase[0] for its first byte, so an empty phrase has to leave here.
    if (passPhrase.empty())
        return;
    std::size_t key = 0;
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(b ^ static_cast<std::uint8_t>(static_cast<unsigned char>(passPhrase[key]) & 0xFFu));
        if (++key == passPhrase.size())
            key = 0;
    }
}

}
