#pragma once

#include "engine/core/Component.h"
#include "engine/net/NetDriver.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class NetHub;

// The relay server that carries a transport's traffic, and the opaque
// bytes that name the allocation to it.
struct RelayServerData {
    std::string address;
    uint16_t port { 0 };
    std::vector<uint8_t> allocationId;
    std::vector<uint8_t> key;
    std::vector<uint8_t> connectionData;
    std::vector<uint8_t> hostConnectionData;
    bool secure { false };
    // The traffic goes through a relay server that forwards it; otherwise the
    // relay's endpoint is met directly (the in-process relay service).
    bool forwarded { false };
};

// Where a network manager listens or connects, and over what: ENet on UDP,
// or an in-memory hub when a test gives one. A host listens on `address`
// (0.0.0.0 for every interface); a client connects to it. Relay server data
// replaces the direct address until connection data is set again: both sides
// of an allocation then meet at the relay's endpoint.
class NetworkTransport : public Component {
public:
    void SetConnectionData(std::string address, uint16_t port)
    {
        address_ = std::move(address);
        port_ = port;
        relay_.reset();
    }
    void SetRelayServerData(RelayServerData relay) { relay_ = std::move(relay); }
    const std::optional<RelayServerData>& Relay() const { return relay_; }
    // The endpoint a start uses: the relay's when one is set.
    const std::string& Address() const { return relay_ ? relay_->address : address_; }
    uint16_t Port() const { return relay_ ? relay_->port : port_; }

    // Drivers made from now on talk through `hub` instead of UDP.
    void UseHub(std::shared_ptr<NetHub> hub) { hub_ = std::move(hub); }
    const std::shared_ptr<NetHub>& Hub() const { return hub_; }

    std::unique_ptr<NetDriver> MakeDriver() const;

    NetDriverSettings settings;
    // Clients a listener takes at most.
    size_t maxConnections { 16 };

private:
    std::string address_ { "127.0.0.1" };
    uint16_t port_ { 7777 };
    std::optional<RelayServerData> relay_;
    std::shared_ptr<NetHub> hub_;
};

}
