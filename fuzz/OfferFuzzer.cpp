// The configurator offer of a car: versions, engines, equipment, prices.
#include "FuzzWorld.h"

#include "Vehicles/ConfiguratorImporter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    (void)ConfiguratorImporter::ReadOffer(fuzz::Text(data, size), error);
    return 0;
}
