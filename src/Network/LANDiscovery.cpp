#include "Network/LANDiscovery.h"

#include "engine/core/Log.h"

void LANDiscovery::StartListening()
{
    Stop();
    isServer = true;
    isListening_ = true;
    engine::Log::Info("[LANDiscovery] Serveur a l'ecoute sur " + std::to_string(discoveryPort));
}

void LANDiscovery::StartBrowsing(const std::string& tokenFilter)
{
    Stop();
    discoveryToken = tokenFilter;
    isServer = false;
    isBrowsing = true;
    engine::Log::Info("[LANDiscovery] Recherche lancee sur " + std::to_string(discoveryPort)
        + (tokenFilter.empty() ? std::string(" (tous)") : " (cible=" + tokenFilter + ")"));
}

void LANDiscovery::Stop()
{
    isBrowsing = false;
    isListening_ = false;
}

std::string LANDiscovery::Key(const DiscoveredServer& server)
{
    if (!server.linkCode.empty()) {
        return server.linkCode;
    }
    return server.deviceId.empty() ? server.ip : server.deviceId;
}

void LANDiscovery::ReportFound(const DiscoveredServer& server)
{
    if (isServer || !alreadyFound.insert(Key(server)).second) {
        return;
    }
    onServerFound.Invoke(server);
}
