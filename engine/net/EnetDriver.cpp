/*
 * Carries reliable packets between numbered peers over UDP with ENet, behind the NetDriver
 * interface. A driver is started by Listen or Connect; after that its owner has to keep calling
 * Poll, which turns ENet's events into driver events and finishes what Close began. Two maps with
 * the same keys hold each peer's ENet handle and whether its handshake is done. There is no lock
 * around this state, so calls on one driver must not overlap.
 */
#include "engine/net/NetDriver.h"

#include <enet/enet.h> // reliable UDP

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

namespace engine {

namespace {

// The clean-up is registered only when the start succeeded. A failed start is not tried again.
void InitialiseEnetOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (enet_initialize() == 0) {
            std::atexit(enet_deinitialize);
        }
    });
}

bool ResolveAddress(const std::string& address, uint16_t port, ENetAddress& out, std::string& error)
{
    out.port = port;
    if (address.empty() || address == "0.0.0.0") {
        out.host = ENET_HOST_ANY;
        return true;
    }
    // Takes numeric addresses only; a host name is refused, not looked up.
    if (enet_address_set_host_ip(&out, address.c_str()) != 0) {
        error = "bad address '" + address + "'";
        return false;
    }
    return true;
}

using SteadyClock = std::chrono::steady_clock;

// ENet hosts one socket; a listening driver serves many peers, a connecting
// one a single peer (number 0, its server). Sends are flushed at once, so a
// reply never waits for the next poll.
class EnetDriver final : public NetDriver {
public:
    explicit EnetDriver(const NetDriverSettings& settings)
        : settings_(settings)
    {
        InitialiseEnetOnce();
    }
    ~EnetDriver() override { Destroy(); }

    bool Listen(const std::string& address, uint16_t port, size_t maxPeers, std::string& error) override
    {
        ENetAddress at {};
        // An existing host stops the test before ResolveAddress runs; otherwise error already
        // holds that function's reason.
        if (host_ || !ResolveAddress(address, port, at, error)) {
            error = host_ ? "already started" : error;
            return false;
        }
        // One channel, and zeros for no bandwidth limit in either direction.
        host_ = enet_host_create(&at, maxPeers, 1, 0, 0);
        if (!host_) {
            error = "cannot listen on " + address + ":" + std::to_string(port) + " (address taken or not ours)";
            return false;
        }
        // With port 0 the system picks one, so the socket is asked for the real number.
        ENetAddress bound {};
        boundPort_ = enet_socket_get_address(host_->socket, &bound) == 0 ? bound.port : port;
        return true;
    }

    bool Connect(const std::string& address, uint16_t port, std::string& error) override
    {
        ENetAddress at {};
        if (host_ || !ResolveAddress(address, port, at, error)) {
            error = host_ ? "already started" : error;
            return false;
        }
        if (at.host == ENET_HOST_ANY || port == 0) {
            error = "no address to connect to";
            return false;
        }
        host_ = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!host_) {
            error = "cannot open a socket";
            return false;
        }
        ENetPeer* server = enet_host_connect(host_, &at, 1, 0);
        if (!server) {
            error = "cannot start connecting";
            Destroy();
            return false;
        }
        // Tracked before the handshake, so that Handle recognises the server as number 0 instead
        // of giving it a new number. The connect timeout holds until then.
        Track(server, 0);
        ApplyTimeouts(server, settings_.connectTimeoutMs);
        enet_host_flush(host_);
        return true;
    }

    uint16_t BoundPort() const override { return boundPort_; }

    // True means queued and flushed, not received by the other side.
    bool Send(uint32_t peer, std::span<const uint8_t> bytes) override
    {
        auto it = peers_.find(peer);
        // The map lookup comes before connected_[peer], which would otherwise add an entry for an
        // unknown number.
        if (!host_ || closing_ || it == peers_.end() || !connected_[peer]) {
            return false;
        }
        ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
        // ENet owns the packet once the send succeeds; after a failure it is still ours to
        // destroy.
        if (!packet || enet_peer_send(it->second, 0, packet) != 0) {
            if (packet) {
                enet_packet_destroy(packet);
            }
            return false;
        }
        enet_host_flush(host_);
        return true;
    }

    void Poll(std::vector<NetDriverEvent>& out) override
    {
        if (!host_) {
            return;
        }
        ENetEvent ev {};
        for (;;) {
            const int got = enet_host_service(host_, &ev, 0);
            if (got < 0) {
                out.push_back({ NetDriverEvent::Kind::Failure, 0, {} });
                break;
            }
            if (got == 0) {
                break;
            }
            Handle(ev, out);
        }
        // A close ends when the last peer has gone or the deadline has passed, whichever comes
        // first.
        if (closing_ && (peers_.empty() || SteadyClock::now() >= closeDeadline_)) {
            Destroy();
        }
    }

    // Packets already queued go out first. The peer stays in the maps until its disconnect event
    // comes through Poll.
    void DisconnectPeer(uint32_t peer) override
    {
        if (auto it = peers_.find(peer); host_ && it != peers_.end()) {
            enet_peer_disconnect_later(it->second, 0);
            enet_host_flush(host_);
        }
    }

    void Close() override
    {
        if (!host_ || closing_) {
            return;
        }
        closing_ = true;
        // The shorter timeout counts: 2000 ms to close and 5000 ms to disconnect give 2000 ms.
        closeDeadline_ = SteadyClock::now() + std::chrono::milliseconds(std::min(settings_.closeTimeoutMs, settings_.disconnectTimeoutMs));
        for (auto& [id, peer] : peers_) {
            if (connected_[id]) {
                enet_peer_disconnect_later(peer, 0);
            } else {
                // A reset raises no event, so the entries are erased below rather than in Handle.
                enet_peer_reset(peer);
            }
        }
        // A peer still connecting has nothing queued: it goes at once.
        std::vector<uint32_t> pending;
        // Numbers are collected first because erasing inside this loop would invalidate its
        // iterator.
        for (const auto& [id, isConnected] : connected_) {
            if (!isConnected) {
                pending.push_back(id);
            }
        }
        for (uint32_t id : pending) {
            peers_.erase(id);
            connected_.erase(id);
        }
        enet_host_flush(host_);
    }

    bool IsClosed() const override { return host_ == nullptr; }

    void Abandon() override { Destroy(); }

private:
    void Track(ENetPeer* peer, uint32_t id)
    {
        // The number itself travels in the pointer field; nothing is allocated.
        peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
        peers_[id] = peer;
        connected_[id] = false;
    }

    // The ping interval is a quarter of the timeout, held between 50 and 500 ms: 1000 gives 250,
    // 100 gives 50, 10000 gives 500.
    void ApplyTimeouts(ENetPeer* peer, uint32_t timeoutMs)
    {
        // An idle link pings, so a vanished peer shows as an unanswered reliable command.
        enet_peer_ping_interval(peer, std::max<uint32_t>(50, std::min<uint32_t>(500, timeoutMs / 4)));
        // Zero keeps ENet's default retry limit. As minimum and maximum are equal, the retry count
        // cannot end the link sooner.
        enet_peer_timeout(peer, 0, timeoutMs, timeoutMs);
    }

    void Handle(const ENetEvent& ev, std::vector<NetDriverEvent>& out)
    {
        const auto id = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(ev.peer->data));
        switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            uint32_t peerId = id;
            // A fresh slot on a listener reads as 0, which is never handed out there, and a reused
            // slot still carries its old, erased number. Both get a new one.
            if (!peers_.count(id) || peers_[id] != ev.peer) {
                peerId = nextPeer_++;
                Track(ev.peer, peerId);
            }
            // A handshake that completes during a close is dropped without an event.
            if (closing_) {
                enet_peer_reset(ev.peer);
                peers_.erase(peerId);
                connected_.erase(peerId);
                break;
            }
            connected_[peerId] = true;
            ApplyTimeouts(ev.peer, settings_.disconnectTimeoutMs);
            out.push_back({ NetDriverEvent::Kind::Connected, peerId, {} });
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            NetDriverEvent data { NetDriverEvent::Kind::Data, id, {} };
            // The bytes are copied because the packet, ours to free once received, is destroyed
            // next.
            data.bytes.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
            enet_packet_destroy(ev.packet);
            out.push_back(std::move(data));
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT:
            // A connection attempt that times out also ends here, so Disconnected can arrive
            // without an earlier Connected.
            if (peers_.count(id) && peers_[id] == ev.peer) {
                peers_.erase(id);
                connected_.erase(id);
                out.push_back({ NetDriverEvent::Kind::Disconnected, id, {} });
            }
            break;
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }

    // Drops the links without telling the other side. The maps must go too, since their pointers
    // belong to the host. nextPeer_ runs on, so a restarted driver does not reuse numbers.
    void Destroy()
    {
        if (host_) {
            enet_host_destroy(host_);
            host_ = nullptr;
        }
        peers_.clear();
        connected_.clear();
        closing_ = false;
    }

    NetDriverSettings settings_;
    ENetHost* host_ { nullptr };
    uint16_t boundPort_ { 0 };
    // Peer numbers start at 1 on a listener; a connecting driver's server is 0.
    uint32_t nextPeer_ { 1 };
    std::unordered_map<uint32_t, ENetPeer*> peers_;
    std::unordered_map<uint32_t, bool> connected_;
    bool closing_ { false };
    // Meaningful only while closing_ is set.
    SteadyClock::time_point closeDeadline_ {};
};

}

std::unique_ptr<NetDriver> MakeEnetDriver(const NetDriverSettings& settings)
{
    return std::make_unique<EnetDriver>(settings);
}

}
