#pragma once

#include "Network/RelayService.h"

#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {
class NetworkManager;
}

// A diagnostic for the two transports of the sync layer side by side,
// outside the showroom: it hosts on the LAN and through the relay at once,
// one network manager per channel, or joins as one client over either.
// Clients ping the host every 2 seconds on "SPIKE_MSG_V1", the host answers
// "ack(TAG) <- " + the ping, and a status of every manager and the last
// events is logged each second. Join codes stay out of the log and the
// status: the host hands its code to `joinCodeSink`.
class DualNetworkManagerSpike : public engine::Component {
public:
    enum class Role : int32_t { HostDual = 0, ClientLan = 1, ClientRelay = 2 };

    static constexpr const char* MSG_NAME = "SPIKE_MSG_V1";
    static constexpr size_t MaxEvents = 64;
    static constexpr size_t ShownEvents = 8;

    static const char* RoleName(Role role);
    // The layer's text: its length in two-byte units (4 bytes little-endian), then the units.
    static std::vector<uint8_t> EncodeText(const std::string& text);
    static bool DecodeText(std::span<const uint8_t> bytes, std::string& text);

    std::string Status() const;
    const std::deque<std::string>& Events() const { return _events; }

    Role role { Role::HostDual };
    std::string lanIp { "192.168.1.50" };
    uint16_t lanPort { 7777 };
    // Where the LAN host listens; tests bind 127.0.0.1.
    std::string lanBindAddress { "0.0.0.0" };
    std::string joinCode;
    int maxRelayConnections { 5 };
    float statusInterval { 1.0f };
    float clientPingInterval { 2.0f };
    std::shared_ptr<RelayService> relayService;
    // Receives the host's join code (never logged).
    std::function<void(const std::string&)> joinCodeSink;

    engine::Ref<engine::NetworkManager> _relayNm, _lanNm, _clientNm;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void StartHostDual();
    void StartClient();
    bool InitServices(std::string& error);
    engine::NetworkManager* CreateManager(const std::string& name);
    void Hook(engine::NetworkManager* nm, const std::string& tag);
    void Send(engine::NetworkManager* nm, uint64_t clientId, const std::string& text);
    void RefreshStatus();
    void Log(const std::string& text);

    float _nextStatus { 0.0f };
    float _nextPing { 0.0f };
    int _pingCounter { 0 };
    std::deque<std::string> _events;
};
