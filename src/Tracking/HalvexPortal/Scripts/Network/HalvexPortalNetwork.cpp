#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"

#include "Tracking/HalvexPortal/Scripts/Network/ControlCentreClient.h"

#include "engine/core/Log.h"

namespace Orvalis {

// Readers that come before the first step find an empty set.
HalvexPortalNetwork::HalvexPortalNetwork()
    : trackersInfo(std::make_shared<SystemsMap>())
{
}

HalvexPortalNetwork::~HalvexPortalNetwork() = default;

void HalvexPortalNetwork::Init(int newPort, const std::string& newIpAddress)
{
    engine::Log::Info("[HalvexPortalNetwork] Init HalvexPortal network on port:" + std::to_string(newPort) + " and ip:" + newIpAddress);
    port = newPort;
    ipAddress = newIpAddress;
    if (client) {
        client->SendGameState(Network::NetworkData::AppState::CONNECTED);
        trackersInfo = client->SystemsTrackersInfo();
    }
}

void HalvexPortalNetwork::AttachClient(std::unique_ptr<ControlCentreClient> newClient) { client = std::move(newClient); }

bool HalvexPortalNetwork::IsConnected() const { return client ? client->IsConnected() : useExternalDataSource; }

void HalvexPortalNetwork::copyDataFromClient()
{
    if (client) {
        trackersInfo = client->SystemsTrackersInfo();
    }
}

void HalvexPortalNetwork::AcknowledgeOption()
{
    if (client) {
        client->AcknowledgeOption();
    }
}

void HalvexPortalNetwork::FixedUpdate()
{
    if (!client) {
        return;
    }
    if (std::string error = client->GetErrorMessage(); !error.empty()) {
        engine::Log::Error("[HalvexPortalNetwork] : " + error);
    }
    currentOption = client->currentOption;
    currentCoinsValue = client->currentCoinsValue;
    currentOptionValue = client->currentOptionValue;
    if (!useExternalDataSource) {
        copyDataFromClient();
    }
}

void HalvexPortalNetwork::OnDisable()
{
    if (client) {
        client->Stop();
    }
}

}
