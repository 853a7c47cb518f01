#pragma once

#include "engine/core/Component.h"
#include "engine/net/NetDriver.h"

#include <memory>
#include <string>

namespace engine {

class NetHub;

// Where a network manager listens or connects, and over what: ENet on UDP,
// or an in-memory hub when a test gives one. A host listens on `address`
// (0.0.0.0 for every interface); a client connects to it.
class NetworkTransport : public Component {
public:
    void SetConnectionData(std::string address, uint16_t port)
    {
        address_ = std::move(address);
        port_ = port;
    }
    const std::string& Address() const { return address_; }
    uint16_t Port() const { return port_; }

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
    std::shared_ptr<NetHub> hub_;
};

}
