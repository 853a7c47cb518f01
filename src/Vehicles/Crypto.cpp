#include "Vehicles/Crypto.h"

// The top CMakeLists hands the showroom the same pass phrase it gives the bundle packer.
#ifndef VORDI_BUNDLE_PASSPHRASE
#error "VORDI_BUNDLE_PASSPHRASE must be defined by the build"
#endif

namespace HalvexPortal {

const std::string_view Crypto::passPhrase { VORDI_BUNDLE_PASSPHRASE };

std::vector<std::uint8_t> Crypto::EncryptBasic(std::span<const std::uint8_t> bytes)
{
    std::vector<std::uint8_t> out(bytes.begin(), bytes.end());
    EncryptBasicInPlace(out);
    return out;
}

void Crypto::EncryptBasicInPlace(std::span<std::uint8_t> bytes)
{
    if (passPhrase.empty()) {
        return;
    }
    std::size_t key = 0;
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(b ^ (static_cast<unsigned char>(passPhrase[key]) & 0xFFu));
        if (++key == passPhrase.size()) {
            key = 0;
        }
    }
}

}
