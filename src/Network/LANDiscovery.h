#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"

#include <set>
#include <string>

// Finds the headsets on the local network: the headset answers discovery
// requests on a UDP port with its link code, name, LAN port and device id;
// a tablet browses and reports each headset once, on the main thread.
//
// NOTE: this body keeps the roles, the identity and the results that the
// relay sets and reads; the datagrams themselves are not sent yet, so a
// browse finds only what a test reports through ReportFound.
class LANDiscovery : public engine::Component {
public:
    // One headset found on the local network.
    struct DiscoveredServer {
        std::string linkCode;
        std::string name;
        std::string ip;
        int port { 0 };
        std::string deviceId;
    };

    static constexpr const char* REQUEST = "VORDI_DISCOVER_V2";
    static constexpr const char* RESPONSE = "VORDI_SERVER_V2";

    // Server role: answer requests on `discoveryPort`.
    void StartListening();
    // Client role: look for the headset with link code `tokenFilter` (empty: any).
    void StartBrowsing(const std::string& tokenFilter);
    void Stop();
    void StopBroadcasting() { Stop(); }
    // Forgets the headsets already reported.
    void ResetResults() { alreadyFound.clear(); }
    static std::string Key(const DiscoveredServer& server);

    // Hands a reply to the main thread's listeners once per headset.
    void ReportFound(const DiscoveredServer& server);

    bool IsListening() const { return isListening_; }
    bool IsBrowsing() const { return isBrowsing; }

    int discoveryPort { 47777 };
    int serverPort { 7777 };
    float broadcastInterval { 1.0f };
    bool isServer { false };
    std::string discoveryToken;
    std::string serverName;
    std::string deviceId;
    engine::Event<DiscoveredServer> onServerFound;
    bool isBrowsing { false };
    std::set<std::string> alreadyFound;

protected:
    void OnDestroy() override { Stop(); }

private:
    bool isListening_ { false };
};
