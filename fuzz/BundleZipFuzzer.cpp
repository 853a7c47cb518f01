// A model bundle as a plain zip archive: its directory, names and sizes are
// checked before anything is read, then each asset is unpacked and loaded.
#include "BundleProbe.h"
#include "FuzzWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::OpenBundle(std::vector<uint8_t>(data, data + size));
    return 0;
}
