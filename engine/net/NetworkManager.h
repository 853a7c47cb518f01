#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/net/NetDriver.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace engine {

class NetworkManager;
class NetworkTransport;

// Raw reads over a received message body; a read of more than remains fails
// and reads nothing.
class NetReader {
public:
    explicit NetReader(std::span<const uint8_t> bytes)
        : bytes_(bytes)
    {
    }
    bool ReadBytes(void* out, size_t count);
    // Sizes `out` only once `count` bytes are known to be there.
    bool ReadBytes(std::vector<uint8_t>& out, size_t count);
    size_t Remaining() const { return bytes_.size() - at_; }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ { 0 };
};

// Custom messages of a started manager, each under a name, reliable and in
// order per sender. A handler runs inside the manager's poll; it may
// unregister itself, or shut down the manager, and the poll goes on safely.
class NamedMessages {
public:
    using Handler = std::function<void(uint64_t sender, NetReader& reader)>;

    explicit NamedMessages(NetworkManager& manager)
        : manager_(manager)
    {
    }
    void Register(const std::string& name, Handler handler) { handlers_[name] = std::move(handler); }
    void Unregister(const std::string& name) { handlers_.erase(name); }
    bool IsRegistered(const std::string& name) const { return handlers_.count(name) != 0; }
    // To a client id on the server, to 0 (the server) on a client. False when
    // the manager cannot send there now.
    bool Send(const std::string& name, uint64_t clientId, std::span<const uint8_t> body);

private:
    friend class NetworkManager;
    void Dispatch(const std::string& name, uint64_t sender, std::span<const uint8_t> body);

    NetworkManager& manager_;
    std::unordered_map<std::string, Handler> handlers_;
};

// The settings a manager starts with; a manager made beside another copies them.
struct NetworkManagerSettings {
    Ref<NetworkTransport> transport;
    uint32_t protocolVersion { 0 };
    uint32_t tickRate { 30 };
    bool connectionApproval { false };
};

// One network endpoint of a world: a host (a server with its own local client,
// id 0), a bare server, or a client. A server numbers its clients from 1 and
// tells each its id; a client is a connected client once it knows its id.
// Everything it reports runs on the main thread inside Poll, which the frame
// step calls: connections and disconnections (with the client id), transport
// failures, and named messages. Several managers may live in one world; the
// first to wake is the world's default one.
//
// States over a start and a shutdown (per poll):
// | moment                         | IsListening | ShutdownInProgress |
// |--------------------------------|-------------|--------------------|
// | before a start                 | false       | false              |
// | started                        | true        | false              |
// | Shutdown called                | true        | true               |
// | polls while queued data drains | true        | true               |
// | drained, peers told            | false       | false              |
// A client that loses its server, or a transport that fails, stops at once.
//
// Listeners may shut the manager down or destroy it (destruction waits for the
// end of the frame).
class NetworkManager : public Component {
public:
    static NetworkManager* Default(World& world);

    // Start with the transport of `settings`; false (with a log line) when a
    // start is refused or the transport cannot listen or connect.
    bool StartHost();
    bool StartServer();
    bool StartClient();
    // Stops after what was already sent has gone out; see the table above.
    void Shutdown();
    // Drops every connection at once without a word, as a killed process would.
    void Kill();

    void Poll();

    bool IsListening() const { return listening_; }
    bool ShutdownInProgress() const { return shuttingDown_; }
    bool IsServer() const { return listening_ && server_; }
    bool IsClient() const { return listening_ && localClient_; }
    bool IsHost() const { return IsServer() && localClient_; }
    bool IsConnectedClient() const { return listening_ && connectedClient_; }
    uint64_t LocalClientId() const { return localClientId_; }
    // On a server: its connected clients, 0 first on a host.
    const std::vector<uint64_t>& ConnectedClientsIds() const { return connectedIds_; }
    // The port a server listens on (the chosen one when its transport asked for 0).
    uint16_t ListeningPort() const { return boundPort_; }

    // Absent until the first start; each start brings a fresh one.
    NamedMessages* CustomMessaging() const { return messaging_.get(); }

    NetworkManagerSettings settings;
    Event<uint64_t> clientConnected;
    Event<uint64_t> clientDisconnected;
    Event<> transportFailure;

protected:
    void Awake() override;
    void Update() override { Poll(); }
    void OnDestroy() override;

private:
    friend class NamedMessages;

    bool Launch(bool server, bool localClient);
    void Handle(NetDriverEvent& event);
    void HandleData(uint32_t peer, std::span<const uint8_t> bytes);
    bool SendNamed(const std::string& name, uint64_t clientId, std::span<const uint8_t> body);
    void Stop();

    std::unique_ptr<NetDriver> driver_;
    std::shared_ptr<NamedMessages> messaging_;
    bool listening_ { false };
    bool shuttingDown_ { false };
    bool server_ { false };
    bool localClient_ { false };
    bool connectedClient_ { false };
    bool hostClientPending_ { false };
    uint64_t localClientId_ { 0 };
    uint64_t nextClientId_ { 1 };
    uint16_t boundPort_ { 0 };
    std::vector<uint64_t> connectedIds_;
    std::unordered_map<uint32_t, uint64_t> clientOfPeer_;
    std::unordered_map<uint64_t, uint32_t> peerOfClient_;
    std::vector<uint8_t> scratch_;
};

}
