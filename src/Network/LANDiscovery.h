#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Log.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Finds the headsets on the local network: the headset answers discovery
// requests on a UDP port with its link code, name, LAN port and device id;
// a tablet broadcasts requests once per interval and reports each headset
// once, on the main thread.
//
// One socket thread receives datagrams; it answers requests from a snapshot
// of the identity and queues parsed replies for the main thread, which alone
// touches the reported keys, the targets and the event.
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

    // One IPv4 address of a network interface, as the platform lists it.
    struct InterfaceAddress {
        std::string address;
        std::string mask;
        bool up { true };
        bool loopback { false };
    };

    // Fills the machine's interface addresses; false with a message when the
    // listing failed part way (what was filled is still used).
    using InterfaceLister = std::function<bool(std::vector<InterfaceAddress>&, std::string& error)>;

    static constexpr const char* REQUEST = "VORDI_DISCOVER_V2";
    static constexpr const char* RESPONSE = "VORDI_SERVER_V2";

    // Server role: answer requests on `discoveryPort`.
    void StartListening();
    // Client role: look for the headset with link code `tokenFilter` (empty: any).
    void StartBrowsing(const std::string& tokenFilter);
    void Stop();
    void StopBroadcasting() { Stop(); }
    // Forgets the headsets already reported and the replies still queued.
    void ResetResults();
    static std::string Key(const DiscoveredServer& server);

    // Rebuilds `broadcastTargets`: each interface's directed broadcast, then 255.255.255.255.
    void RefreshBroadcastTargets();
    void SendDiscoveryRequest();

    // Whether a server with link code `code` answers the request `text`.
    static bool RequestMatches(const std::string& text, const std::string& code);
    static std::string BuildReply(const std::string& code, const std::string& name, int port, const std::string& deviceId);
    // The record a reply stands for, or nothing when it is foreign or short.
    static std::optional<DiscoveredServer> ParseReply(const std::string& text, const std::string& senderIp, int fallbackPort);
    // Directed broadcast addresses of the usable interfaces, without duplicates.
    static std::vector<std::string> DirectedBroadcasts(const std::vector<InterfaceAddress>& interfaces);

    // Hands a reply to the main thread's listeners once per headset.
    void ReportFound(const DiscoveredServer& server);

    bool IsListening() const { return isListening_; }
    bool IsBrowsing() const { return isBrowsing; }
    // The local UDP port of the open socket, 0 when none.
    int BoundPort() const { return boundPort_; }

    int discoveryPort { 47777 };
    int serverPort { 7777 };
    float broadcastInterval { 1.0f };
    bool isServer { false };
    std::string discoveryToken;
    std::string serverName;
    std::string deviceId;
    engine::Event<DiscoveredServer> onServerFound;
    // Addresses the requests go to, each at `discoveryPort`.
    std::vector<std::string> broadcastTargets;
    float nextBroadcastTime { 0.0f };
    bool isBrowsing { false };
    std::set<std::string> alreadyFound;

    // The interface listing; the machine's own when empty.
    InterfaceLister listInterfaces;
    // When not empty, the requests go to these addresses instead of the
    // broadcasts (tests aim at loopback this way).
    std::vector<std::string> fixedTargets;
    // Where the socket binds; tests keep it on loopback.
    std::string bindAddress { "0.0.0.0" };

    ~LANDiscovery() override;

protected:
    void Update() override;
    void OnDestroy() override { Stop(); }

private:
    // What the socket thread needs to answer or filter, copied under `identityMutex_`.
    struct Identity {
        bool isServer { false };
        std::string token;
        std::string name;
        int serverPort { 7777 };
        std::string deviceId;
    };

    bool OpenSocket(int port, bool broadcast, std::string& error);
    void RefreshIdentity();
    void ReceiveLoop();
    void OnDatagram(const std::string& text, const struct sockaddr_in& from);
    void DrainPending();
    // The socket thread writes to its own world's log: the current world is
    // whichever the main thread last stepped.
    void ThreadLog(engine::LogLevel level, const std::string& line);
    void Say(engine::LogLevel level, const std::string& line);

    bool isListening_ { false };
    int socket_ { -1 };
    int wakeRead_ { -1 };
    int wakeWrite_ { -1 };
    int boundPort_ { 0 };
    std::thread thread_;
    engine::World* threadWorld_ { nullptr };
    std::atomic<bool> stopping_ { false };

    std::mutex identityMutex_;
    Identity identity_;

    std::mutex pendingMutex_;
    std::deque<DiscoveredServer> pending_;
};
