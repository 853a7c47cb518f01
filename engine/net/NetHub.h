#pragma once

#include "engine/net/NetDriver.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace engine {

namespace detail {
struct HubEndpoint;
}

// An in-memory network for tests: drivers made from one hub listen on and
// connect to made-up addresses and ports, so two worlds of one process talk
// as they would over UDP, with the same contract as ENet (see NetDriver).
// Delivery is at the receiver's next poll. A listener on 0.0.0.0 takes every
// address of its port.
//
// Threads: one thread drives every driver of a hub.
class NetHub : public std::enable_shared_from_this<NetHub> {
public:
    static std::shared_ptr<NetHub> Create() { return std::shared_ptr<NetHub>(new NetHub()); }

    std::unique_ptr<NetDriver> MakeDriver();

    // Whether something listens there now.
    bool IsListening(const std::string& address, uint16_t port) const;

    // Fault switches for tests.
    // Every client of the listener there sees its transport fail at its next poll.
    void BreakClientsOf(const std::string& address, uint16_t port);
    // While set, a closing driver never finishes closing (a shutdown that hangs).
    bool holdCloses { false };

private:
    friend class HubDriver;
    NetHub() = default;

    bool Claim(const std::string& address, uint16_t& port, std::shared_ptr<detail::HubEndpoint> endpoint);
    void Release(const detail::HubEndpoint* endpoint);
    std::shared_ptr<detail::HubEndpoint> Find(const std::string& address, uint16_t port) const;

    std::map<std::pair<std::string, uint16_t>, std::weak_ptr<detail::HubEndpoint>> listeners_;
    uint16_t nextPort_ { 40000 };
};

}
