// A stored car bundle as the car loader reads it from the cars folder:
// unscrambled in place with the build's pass phrase, then opened as a bundle.
// Its seeds are the scrambled sample bundles.
#include "BundleProbe.h"
#include "FuzzWorld.h"

#include "Vehicles/Crypto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> bytes(data, data + size);
    HalvexPortal::Crypto::EncryptBasicInPlace(bytes);
    fuzz::OpenBundle(std::move(bytes));
    return 0;
}
