// The replies a tablet reads from outside about a headset: the LAN discovery
// reply datagram and the backoffice's JSON record.
#include "FuzzWorld.h"

#include "Network/HeadsetRegistry.h"
#include "Network/LANDiscovery.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = fuzz::Text(data, size);
    if (auto server = LANDiscovery::ParseReply(text, "10.0.0.1", 7777)) {
        (void)LANDiscovery::Key(*server);
    }
    if (auto info = HeadsetLinkInfo::FromJson(text)) {
        (void)HeadsetLinkInfo::FromJson(info->ToJson());
    }
    return 0;
}
