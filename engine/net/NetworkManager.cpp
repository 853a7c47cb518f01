/*
 * Runs a host, server or client on top of a NetDriver and gives named messages to their handlers.
 * Launch makes the driver, and Poll must then be called repeatedly: it turns driver events into
 * listener calls and also completes a shutdown. A server gives each peer a client id and sends it
 * in a Welcome message; a client counts as connected only once that has arrived. Listeners and
 * handlers may stop or restart the manager while they run, so state is brought up to date before
 * they are called.
 */
#include "engine/net/NetworkManager.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/net/NetworkTransport.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// What a manager puts in front of each message it hands its driver.
enum WireKind : uint8_t {
    Welcome = 1, // server to client: the client's id, 8 bytes little-endian
    Named = 2, // name length (2 bytes little-endian), name, body
};

// The two-byte length could say up to 65535; sending and receiving both hold names to this smaller
// bound.
constexpr size_t MaxNameBytes = 255;

}

// A read that asks for too much returns false and leaves both the position and `out` as they were.
bool NetReader::ReadBytes(void* out, size_t count)
{
    if (count > Remaining()) {
        return false;
    }
    // An empty span may have a null pointer, which memcpy must not be given even for zero bytes.
    if (count) {
        std::memcpy(out, bytes_.data() + at_, count);
    }
    at_ += count;
    return true;
}

bool NetReader::ReadBytes(std::vector<uint8_t>& out, size_t count)
{
    if (count > Remaining()) {
        return false;
    }
    out.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(at_), bytes_.begin() + static_cast<std::ptrdiff_t>(at_ + count));
    at_ += count;
    return true;
}

bool NamedMessages::Send(const std::string& name, uint64_t clientId, std::span<const uint8_t> body)
{
    return manager_.SendNamed(name, clientId, body);
}

void NamedMessages::Dispatch(const std::string& name, uint64_t sender, std::span<const uint8_t> body)
{
    auto it = handlers_.find(name);
    if (it == handlers_.end()) {
        return;
    }
    // The handler may unregister itself while it runs.
    Handler handler = it->second;
    NetReader reader(body);
    handler(sender, reader);
}

NetworkManager* NetworkManager::Default(World& world)
{
    return static_cast<NetworkManager*>(world.SingletonSlot<NetworkManager>().Get());
}

void NetworkManager::Awake()
{
    auto& slot = GetWorld().SingletonSlot<NetworkManager>();
    // The first manager to wake takes the slot; one that wakes while it is held leaves it alone.
    if (!slot) {
        slot = Ref<Component>(this);
    }
}

void NetworkManager::OnDestroy()
{
    if (driver_) {
        driver_->Close();
        // Give queued data its one chance to leave before the socket goes.
        std::vector<NetDriverEvent> ignored;
        // The events are thrown away, so listeners hear nothing of the peers that a destroyed
        // manager drops.
        driver_->Poll(ignored);
    }
    Stop();
}

bool NetworkManager::StartHost() { return Launch(true, true); }
bool NetworkManager::StartServer() { return Launch(true, false); }
bool NetworkManager::StartClient() { return Launch(false, true); }

bool NetworkManager::Launch(bool server, bool localClient)
{
    const char* role = server ? (localClient ? "host" : "server") : "client";
    if (listening_ || shuttingDown_) {
        Log::Warning(std::string("[NetworkManager] cannot start as ") + role + ": already running or shutting down");
        return false;
    }
    NetworkTransport* transport = settings.transport.Get();
    if (!transport) {
        Log::Error(std::string("[NetworkManager] cannot start as ") + role + ": no transport");
        return false;
    }
    // Kept in a local until it has started, so a failed start leaves the manager's state
    // untouched.
    auto driver = transport->MakeDriver();
    std::string error;
    const bool ok = server ? driver->Listen(transport->Address(), transport->Port(), transport->maxConnections, error)
                           : driver->Connect(transport->Address(), transport->Port(), error);
    if (!ok) {
        Log::Error(std::string("[NetworkManager] cannot start as ") + role + ": " + error);
        return false;
    }
    driver_ = std::move(driver);
    // New for each run, so handlers registered during an earlier run do not carry over.
    messaging_ = std::make_shared<NamedMessages>(*this);
    listening_ = true;
    server_ = server;
    localClient_ = localClient;
    connectedClient_ = false;
    localClientId_ = 0;
    // Id 0 stands for the host's own client, and for the server as seen by a client, so peers are
    // numbered from 1.
    nextClientId_ = 1;
    boundPort_ = server ? driver_->BoundPort() : 0;
    connectedIds_.clear();
    clientOfPeer_.clear();
    peerOfClient_.clear();
    // A host's own client is there from the start; it is reported at the first poll.
    hostClientPending_ = server && localClient;
    if (hostClientPending_) {
        connectedClient_ = true;
        connectedIds_.push_back(0);
    }
    return true;
}

// Only begins the shutdown. Poll has to go on being called until the driver is closed; until then
// a new start is refused and sends return false.
void NetworkManager::Shutdown()
{
    if (!listening_ || shuttingDown_) {
        return;
    }
    shuttingDown_ = true;
    driver_->Close();
}

// Ends the run at once, without waiting for a poll and without calling the disconnect listeners.
void NetworkManager::Kill()
{
    if (driver_) {
        driver_->Abandon();
    }
    Stop();
}

void NetworkManager::Stop()
{
    driver_.reset();
    listening_ = false;
    shuttingDown_ = false;
    server_ = false;
    localClient_ = false;
    connectedClient_ = false;
    hostClientPending_ = false;
    connectedIds_.clear();
    clientOfPeer_.clear();
    peerOfClient_.clear();
}

void NetworkManager::Poll()
{
    if (!driver_) {
        return;
    }
    std::vector<NetDriverEvent> events;
    driver_->Poll(events);
    // Reported here and not in Launch, so that the caller can add its listeners after StartHost
    // returns.
    if (hostClientPending_ && !shuttingDown_) {
        hostClientPending_ = false;
        clientConnected.Invoke(0);
    }
    // A listener may shut this manager down or start it again; what is left
    // of this poll then belongs to a run that is over.
    const NetDriver* run = driver_.get();
    for (auto& event : events) {
        if (driver_.get() != run || shuttingDown_) {
            break;
        }
        Handle(event);
    }
    // Stop waits for the driver to say it is closed, which may take several polls.
    if (shuttingDown_ && driver_ && driver_->IsClosed()) {
        Stop();
    }
}

void NetworkManager::Handle(NetDriverEvent& event)
{
    using Kind = NetDriverEvent::Kind;
    switch (event.kind) {
    case Kind::Connected:
        // A client does nothing yet: its id is unknown until the Welcome message comes.
        if (server_) {
            const uint64_t id = nextClientId_++;
            clientOfPeer_[event.peer] = id;
            peerOfClient_[id] = event.peer;
            connectedIds_.push_back(id);
            uint8_t welcome[9] = { Welcome };
            for (int i = 0; i < 8; ++i) {
                // Lowest byte first: id 300 is sent as 44, 1 and six zeros, since 300 = 1 * 256 +
                // 44.
                welcome[1 + i] = static_cast<uint8_t>(id >> (8 * i));
            }
            // Sent before the listeners run. Delivery is in order, so the client knows its id
            // before any named message a listener sends it.
            driver_->Send(event.peer, welcome);
            clientConnected.Invoke(id);
        }
        break;
    case Kind::Disconnected:
        if (server_) {
            auto it = clientOfPeer_.find(event.peer);
            // A peer without an id was not announced, so its leaving is not reported either.
            if (it == clientOfPeer_.end()) {
                break;
            }
            const uint64_t id = it->second;
            clientOfPeer_.erase(it);
            peerOfClient_.erase(id);
            connectedIds_.erase(std::remove(connectedIds_.begin(), connectedIds_.end(), id), connectedIds_.end());
            clientDisconnected.Invoke(id);
        } else {
            // The server went, or never answered: this client is over.
            const uint64_t id = localClientId_;
            // Stopped before the listeners are told, so that one of them may start the manager
            // again. A client that was never welcomed reports id 0.
            Stop();
            clientDisconnected.Invoke(id);
        }
        break;
    case Kind::Failure:
        Log::Error("[NetworkManager] transport failure");
        // As above, a listener can restart from the callback because the run is already over.
        Stop();
        transportFailure.Invoke();
        break;
    case Kind::Data:
        HandleData(event.peer, event.bytes);
        break;
    }
}

// Malformed messages, and those from peers without an id, are dropped silently.
void NetworkManager::HandleData(uint32_t peer, std::span<const uint8_t> bytes)
{
    if (bytes.empty()) {
        return;
    }
    // Accepted once per run and only by a client; any other Welcome falls through to the test for
    // Named and is dropped.
    if (bytes[0] == Welcome && !server_ && bytes.size() == 9 && !connectedClient_) {
        uint64_t id = 0;
        for (int i = 0; i < 8; ++i) {
            id |= static_cast<uint64_t>(bytes[1 + i]) << (8 * i);
        }
        localClientId_ = id;
        connectedClient_ = true;
        clientConnected.Invoke(id);
        return;
    }
    if (bytes[0] != Named || bytes.size() < 3) {
        return;
    }
    const size_t nameLength = bytes[1] | (size_t(bytes[2]) << 8);
    // Checks the claimed length against what arrived before the name is read. A name of 4 needs at
    // least 7 bytes, and the body, which may be empty, starts at offset 7.
    if (nameLength > MaxNameBytes || bytes.size() < 3 + nameLength) {
        return;
    }
    uint64_t sender = 0;
    if (server_) {
        auto it = clientOfPeer_.find(peer);
        if (it == clientOfPeer_.end()) {
            return;
        }
        // The sender comes from the server's own table and not from the message; on a client it
        // stays 0, the server.
        sender = it->second;
    } else if (!connectedClient_) {
        return;
    }
    const std::string name(reinterpret_cast<const char*>(bytes.data() + 3), nameLength);
    // Held across the handler, which may shut the manager down or restart it.
    auto messaging = messaging_;
    messaging->Dispatch(name, sender, bytes.subspan(3 + nameLength));
}

// Returns false when there is no running, connected link to `clientId`. A client can only send to
// 0, the server.
bool NetworkManager::SendNamed(const std::string& name, uint64_t clientId, std::span<const uint8_t> body)
{
    if (!listening_ || shuttingDown_ || !driver_ || name.size() > MaxNameBytes) {
        return false;
    }
    uint32_t peer = 0;
    if (server_) {
        // A host's own client has no peer, so sending to id 0 from a host returns false.
        auto it = peerOfClient_.find(clientId);
        if (it == peerOfClient_.end()) {
            return false;
        }
        peer = it->second;
    } else if (clientId != 0 || !connectedClient_) {
        return false;
    }
    // The buffer is a member, so its storage is reused from one send to the next. A name of 4 and
    // a body of 10 make 17 bytes.
    scratch_.resize(3 + name.size() + body.size());
    scratch_[0] = Named;
    scratch_[1] = static_cast<uint8_t>(name.size());
    scratch_[2] = static_cast<uint8_t>(name.size() >> 8);
    std::memcpy(scratch_.data() + 3, name.data(), name.size());
    if (!body.empty()) {
        std::memcpy(scratch_.data() + 3 + name.size(), body.data(), body.size());
    }
    return driver_->Send(peer, scratch_);
}

}
