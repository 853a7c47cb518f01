#pragma once

#include "Tracking/HalvexPortal/Scripts/Data/SkeletonData.h"
#include "Tracking/HalvexPortal/Scripts/Network/ControlCentreClient.h"

#include "engine/core/Component.h"

#include <memory>
#include <string>

namespace Orvalis {

class ControlCentreClient;

// The tracking hub on the portal root: it holds the tracked bodies of the
// installation, which the tracking sources put in and the player update
// reads. It owns at most one control-centre client and copies what that
// client received at each physics step; nothing in the phone and tablet build
// attaches one, so there the hub answers "not connected" unless another
// source (the camera pose tracker) hands it samples.
//
// Everything here runs on the main thread. A sample set is replaced whole,
// current and previous together, and never edited afterwards, so a reader
// holding either map keeps a consistent set.
class HalvexPortalNetwork : public engine::Component {
public:
    HalvexPortalNetwork();
    ~HalvexPortalNetwork() override;

    // Logs the control-centre link's port and address; with a client
    // attached, tells it the app is connected and takes its bodies.
    void Init(int port, const std::string& ipAddress);

    // Gives the hub its client (the hub stops it when disabled).
    void AttachClient(std::unique_ptr<ControlCentreClient> newClient);
    ControlCentreClient* Client() const { return client.get(); }

    // With a client, its link; without, whether another source delivered data.
    bool IsConnected() const;
    void SetAsExternalDataSource() { useExternalDataSource = true; }
    // With a client, its published bodies become the current set.
    void copyDataFromClient();
    // With a client, its current option goes back to none.
    void AcknowledgeOption();

    // Samples.
    // The current set becomes the previous one and a copy of `info` the
    // current one; the copies share joints with `info`'s skeletons.
    void SetTrackersInfo(const SystemsMap& info);
    // A standing body shifted by `offset`, dated now.
    std::shared_ptr<BodyDataInfo> GetStdBody(glm::vec3 offset, int sensorId) const;

    // Forwarders: each does nothing without a client.
    void SendGameState(Network::NetworkData::AppState state);
    void SendPaymentRequest(Network::NetworkData::AskPaymentType type, int valueInCents);
    void SendActivateCoins(bool activate);
    void SendSensorInfo(int SystemID, int SensorID, float x, float y, float z, float angle, float pitch);
    void SendSessionInfo(const std::string& app, const std::string& scene, int price, int nbPlayers,
        std::chrono::system_clock::time_point date);
    void SendWebPOSTData(const std::string& phpFile, const std::string& json);
    void SendSessionEndInfo(int bonus, Network::NetworkData::SessionExitState exitState);
    void SendTickets(int playerId, int nbTickets);
    void SendSystemOrder(Network::NetworkData::SystemOrder order);
    void SendDMXRGBWAUVInfo(int device, uint8_t red, uint8_t green, uint8_t blue, uint8_t amber, uint8_t white, uint8_t uv);

    // Subscriptions to the client's events: nothing without a client.
    void SubscribeToCoinsEvents(decltype(ControlCentreClient::newCoins)::Handler handler);
    void SubscribeToSwipeEvents(decltype(ControlCentreClient::swipe)::Handler handler);
    void SubscribeToCBPaymentEvents(decltype(ControlCentreClient::cbPayment)::Handler handler);
    void SubscribeToOptionEvents(decltype(ControlCentreClient::newOption)::Handler handler);
    void SubscribeToTicketsUsedEvents(decltype(ControlCentreClient::ticketsUsed)::Handler handler);
    void SubscribeToExteriorConnectionStateEvents(decltype(ControlCentreClient::newExteriorConnectionState)::Handler handler);

    int port { 0 };
    std::string ipAddress;

    int currentOption { 0 };
    int currentCoinsValue { 0 };
    double currentOptionValue { 0 };
    bool useExternalDataSource { false };
    // The current sample set; a map nobody edits any more.
    std::shared_ptr<const SystemsMap> trackersInfo;
    // The set that was current before the last SetTrackersInfo.
    std::shared_ptr<const SystemsMap> prevBodyInfo;

protected:
    void FixedUpdate() override;
    void OnDisable() override;

private:
    template<typename F>
    void Forward(F&& call)
    {
        if (client) {
            call(*client);
        }
    }

    std::unique_ptr<ControlCentreClient> client;
};

}
