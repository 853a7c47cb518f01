// The configurator proxy's reply: its envelope and text members, and the
// configuration a code lookup reads from it.
#include "FuzzWorld.h"

#include "Vehicles/CarConfiguratorApi.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    bool parseFailed = false;
    const std::string text = fuzz::Text(data, size);
    (void)CarConfiguratorApi::ReadReply(text, error, parseFailed);
    (void)CarConfiguratorApi::ReadCodeConfiguration(text);
    return 0;
}
