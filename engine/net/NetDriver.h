#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

// One thing a driver saw since its last poll.
struct NetDriverEvent {
    enum class Kind { Connected, Disconnected, Data, Failure };
    Kind kind { Kind::Data };
    // The driver's own number of the peer; a client's only peer is its server.
    uint32_t peer { 0 };
    std::vector<uint8_t> bytes;
};

// The wire under a network manager: reliable, in-order delivery of whole
// messages between one listening side and its peers. ENet drives it over
// UDP; the in-memory hub drives it between worlds of one process. Both keep
// the same contract, which the manager relies on:
// - a listener on a taken address fails at once;
// - a connection that never answers, or a peer that vanished, is reported
//   Disconnected within the time-out;
// - Close lets everything already sent arrive, then disconnects every peer;
//   IsClosed holds once that is done (over one or more polls).
// Every method is for the thread that polls.
class NetDriver {
public:
    virtual ~NetDriver() = default;

    virtual bool Listen(const std::string& address, uint16_t port, size_t maxPeers, std::string& error) = 0;
    virtual bool Connect(const std::string& address, uint16_t port, std::string& error) = 0;
    // The port listened on, once Listen held (the chosen one when asked for port 0).
    virtual uint16_t BoundPort() const = 0;

    virtual bool Send(uint32_t peer, std::span<const uint8_t> bytes) = 0;
    virtual void Poll(std::vector<NetDriverEvent>& out) = 0;
    // Disconnects one peer once what was sent to it has gone out.
    virtual void DisconnectPeer(uint32_t peer) = 0;

    virtual void Close() = 0;
    virtual bool IsClosed() const = 0;
    // Drops every peer without a word, as a killed process would; tests use it.
    virtual void Abandon() = 0;
};

// Time-outs that every driver keeps.
struct NetDriverSettings {
    uint32_t disconnectTimeoutMs { 30000 };
    uint32_t connectTimeoutMs { 10000 };
    // How long a close waits for its peers to take what was queued; a peer
    // that vanished must not hold a restart for a whole disconnect time-out.
    uint32_t closeTimeoutMs { 2000 };
};

std::unique_ptr<NetDriver> MakeEnetDriver(const NetDriverSettings& settings);

}
