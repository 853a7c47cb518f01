// The configurator proxy's reply: its envelope and text members.
#include "FuzzWorld.h"

#include "Vehicles/CarConfiguratorApi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    bool parseFailed = false;
    (void)CarConfiguratorApi::ReadReply(fuzz::Text(data, size), error, parseFailed);
    return 0;
}
