#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"

#include "engine/core/Log.h"

namespace Orvalis {

void HalvexPortalNetwork::Init(int newPort, const std::string& newIpAddress)
{
    engine::Log::Info("[HalvexPortalNetwork] Init HalvexPortal network on port:" + std::to_string(newPort) + " and ip:" + newIpAddress);
    port = newPort;
    ipAddress = newIpAddress;
}

}
