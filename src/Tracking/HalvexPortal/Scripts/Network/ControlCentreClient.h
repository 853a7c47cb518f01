#pragma once

#include "Tracking/HalvexPortal/Scripts/Data/SkeletonData.h"
#include "Tracking/HalvexPortal/Scripts/Network/Client.h"
#include "Tracking/HalvexPortal/Scripts/Network/ClientEvent.h"
#include "Tracking/HalvexPortal/Scripts/Network/NetworkData.h"

#include <array>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace Orvalis {

// The portal app's side of the control-centre protocol: it sends the app's
// game state, payment, coin, ticket, play-period, sensor, lighting and
// web-post messages, decodes what the control centre pushes (options, coins,
// card payments, swipes, ticket credits, the installation's status, tracked
// bodies), raises one event per kind and keeps the tracked bodies for the
// tracking hub.
//
// Decoding and the events run on the link's reading thread. The option and
// coin values are single atomics the hub reads on the main thread; the
// bodies are published as a whole new map each time, so the hub may hold the
// map it took while the reading thread goes on.
class ControlCentreClient : public Network::Client {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;
    using ProjectorFlags = std::array<bool, 5>;
    using ProjectorLamps = std::array<int, 5>;

    ControlCentreClient(int port, std::string ip, std::string name, Options options = {}, Clock clock = {});
    ~ControlCentreClient() override;

    // Senders: nothing is sent, and nothing reported, without a connection.
    void SendGameState(Network::NetworkData::AppState state);
    void SendPing(int frame);
    void SendPaymentRequest(Network::NetworkData::AskPaymentType type, int valueInCents);
    void SendActivateCoins(bool activate);
    void SendTickets(int playerId, int nbTickets);
    void SendSessionInfo(const std::string& app, const std::string& scene, int price, int nbPlayers,
        std::chrono::system_clock::time_point date);
    void SendSessionEndInfo(int bonus, Network::NetworkData::SessionExitState exitState);
    void SendSensorInfo(int SystemID, int SensorID, float x, float y, float z, float angle, float pitch);
    void SendSystemOrder(Network::NetworkData::SystemOrder order);
    void SendDMXRGBWAUVInfo(int device, uint8_t red, uint8_t green, uint8_t blue, uint8_t amber, uint8_t white, uint8_t uv);
    void SendWebPOSTData(const std::string& phpFile, const std::string& json);

    void AcknowledgeOption() { currentOption = 0; }

    // Mirrors the body (x negated), then publishes a new map in which its
    // system holds it, replacing the same body of the same sensor, and no
    // body older than 0.5 s.
    void UpdateBodyData(Network::NetworkData::BodyTrackerData data);

    // The published bodies: a map nobody edits any more.
    std::shared_ptr<const SystemsMap> SystemsTrackersInfo() const;

    // Events.
    ClientEvent<int, double> newOption;
    ClientEvent<int, int> newCoins;
    ClientEvent<int, int> swipe;
    ClientEvent<int> cbPayment;
    ClientEvent<int, int> ticketsUsed;
    ClientEvent<bool, bool, bool, bool, bool, bool, bool, bool, bool, int, ProjectorFlags, ProjectorFlags, ProjectorLamps>
        newExteriorConnectionState;

    // What the control centre pushed, read by the hub on the main thread.
    std::atomic<int> currentOption { 0 };
    std::atomic<int> currentCoinsValue { 0 };
    std::atomic<int> currentTokensValue { 0 };
    std::atomic<double> currentOptionValue { 0 };

    // A body not refreshed for longer than this leaves its system.
    static constexpr std::chrono::milliseconds BodyLifetime { 500 };

    // Hands a received message to `DecodeMessage`, as the reading thread does.
    void Decode(const std::string& sender, std::vector<uint8_t> message) { DecodeMessage(sender, std::move(message)); }

protected:
    void NewConnectionReady(Network::Connection& connection) override;
    void DecodeMessage(const std::string& sender, std::vector<uint8_t> message) override;

private:
    template<typename T>
    void SendRecord(Network::NetworkData::MessageType type, const T& record);

    Clock clock_;
    mutable std::mutex bodiesMutex_;
    std::shared_ptr<const SystemsMap> systemsTrackersInfo_;
};

}
