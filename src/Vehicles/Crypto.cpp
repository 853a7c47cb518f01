#include "Vehicles/Crypto.h"

#include <cstring>
#include <numeric>

// The top CMakeLists hands the showroom the same pass phrase it gives the bundle packer.
#ifndef VORDI_BUNDLE_PASSPHRASE
#error "VORDI_BUNDLE_PASSPHRASE must be defined by the build"
#endif

namespace HalvexPortal {

const std::string_view Crypto::passPhrase { VORDI_BUNDLE_PASSPHRASE };

namespace {

// The pass phrase repeated over one period of lcm(phrase length, 64) bytes,
// written twice: a period's worth of key read from any phase is then one
// contiguous run, so the XOR can go a word at a time without wrapping.
struct KeyStream {
    std::size_t period { 0 };
    std::vector<std::uint8_t> bytes;

    explicit KeyStream(std::string_view phrase)
    {
        if (phrase.empty()) {
            return;
        }
        period = std::lcm(phrase.size(), std::size_t { 64 });
        bytes.resize(2 * period);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(static_cast<unsigned char>(phrase[i % phrase.size()]) & 0xFFu);
        }
    }
};

const KeyStream& BuildKeyStream()
{
    static const KeyStream stream { Crypto::passPhrase };
    return stream;
}

// data[i] ^= key[i] for n bytes, 8 bytes a word. The two never overlap;
// saying so lets the compiler keep the key in registers and widen the loop.
void XorRun(std::uint8_t* __restrict data, const std::uint8_t* __restrict key, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t d;
        std::uint64_t k;
        std::memcpy(&d, data + i, 8);
        std::memcpy(&k, key + i, 8);
        d ^= k;
        std::memcpy(data + i, &d, 8);
    }
    for (; i < n; ++i) {
        data[i] = static_cast<std::uint8_t>(data[i] ^ key[i]);
    }
}

}

std::vector<std::uint8_t> Crypto::EncryptBasic(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    EncryptBasicInPlace(out);
    return out;
}

void Crypto::EncryptBasicInPlace(std::span<std::uint8_t> bytes, std::size_t streamOffset)
{
    const KeyStream& key = BuildKeyStream();
    if (key.period == 0) {
        return;
    }
    // After a whole period the key is back at the same phase, so every run
    // reads the same window of the doubled key.
    const std::uint8_t* window = key.bytes.data() + streamOffset % key.period;
    std::uint8_t* data = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
        const std::size_t run = left < key.period ? left : key.period;
        XorRun(data, window, run);
        data += run;
        left -= run;
    }
}

}
