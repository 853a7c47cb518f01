/*
 * Carries messages between drivers of one process by pushing events straight into the receiver's
 * queue. The hub maps addresses to listening endpoints; Connect finds one there and ties the two
 * endpoints together with a pair of links, after which Send and disconnects go from endpoint to
 * endpoint without the hub. Poll hands the queued events to the driver's owner. Each driver owns
 * its endpoint, while the hub and the links hold it weakly, so dropping the endpoint also ends its
 * listening. There are no locks, so all drivers of a hub must share one thread.
 */
#include "engine/net/NetHub.h"

#include <deque>
#include <unordered_map>

namespace engine {

namespace detail {

// One direction of a connection. `remotePeer` is the number the other end knows this side by, and
// the reference is weak so that two linked endpoints do not keep each other alive.
struct HubLink {
    std::weak_ptr<HubEndpoint> remote;
    uint32_t remotePeer { 0 };
};

struct HubEndpoint {
    std::deque<NetDriverEvent> inbox;
    std::unordered_map<uint32_t, HubLink> links;
    size_t maxPeers { 0 };
    // Numbers for a listener's clients start at 1 and are not reused; a client uses 0 for its
    // server.
    uint32_t nextPeer { 1 };
};

}

using detail::HubEndpoint;

class HubDriver final : public NetDriver {
public:
    explicit HubDriver(std::shared_ptr<NetHub> hub)
        : hub_(std::move(hub))
    {
    }
    ~HubDriver() override { Abandon(); }

    bool Listen(const std::string& address, uint16_t port, size_t maxPeers, std::string& error) override
    {
        if (self_) {
            error = "already started";
            return false;
        }
        auto endpoint = std::make_shared<HubEndpoint>();
        endpoint->maxPeers = maxPeers;
        if (!hub_->Claim(address, port, endpoint)) {
            error = "cannot listen on " + address + ":" + std::to_string(port) + " (address taken)";
            return false;
        }
        self_ = std::move(endpoint);
        boundPort_ = port;
        return true;
    }

    // Only a second start fails here. A missing or full listener still returns true and shows up
    // as a Disconnected event at the next poll.
    bool Connect(const std::string& address, uint16_t port, std::string& error) override
    {
        if (self_) {
            error = "already started";
            return false;
        }
        self_ = std::make_shared<HubEndpoint>();
        auto server = hub_->Find(address, port);
        if (!server || server->links.size() >= server->maxPeers) {
            // What ENet says once its connect time-out passes.
            self_->inbox.push_back({ NetDriverEvent::Kind::Disconnected, 0, {} });
            return true;
        }
        // Each side stores the other's number for it. For a listener's second client, the server
        // keeps links[2] = { client, 0 } and the client keeps links[0] = { server, 2 }.
        const uint32_t onServer = server->nextPeer++;
        server->links[onServer] = { self_, 0 };
        self_->links[0] = { server, onServer };
        server->inbox.push_back({ NetDriverEvent::Kind::Connected, onServer, {} });
        self_->inbox.push_back({ NetDriverEvent::Kind::Connected, 0, {} });
        return true;
    }

    uint16_t BoundPort() const override { return boundPort_; }

    bool Send(uint32_t peer, std::span<const uint8_t> bytes) override
    {
        if (!self_ || closing_) {
            return false;
        }
        auto it = self_->links.find(peer);
        auto remote = it == self_->links.end() ? nullptr : it->second.remote.lock();
        if (!remote) {
            return false;
        }
        // Stamped with the receiver's number for this side: what that second client sends to peer
        // 0 reaches the server as coming from peer 2.
        remote->inbox.push_back({ NetDriverEvent::Kind::Data, it->second.remotePeer, { bytes.begin(), bytes.end() } });
        return true;
    }

    void Poll(std::vector<NetDriverEvent>& out) override
    {
        if (!self_) {
            return;
        }
        while (!self_->inbox.empty()) {
            out.push_back(std::move(self_->inbox.front()));
            self_->inbox.pop_front();
        }
        // The endpoint outlives Close until this point, so that the Disconnected events queued by
        // Close are handed out first. IsClosed holds from here on.
        if (closing_ && !hub_->holdCloses) {
            self_.reset();
            closing_ = false;
        }
    }

    void DisconnectPeer(uint32_t peer) override
    {
        // Unlink fails for a peer that is already gone, so no second Disconnected is queued for
        // it.
        if (self_ && Unlink(peer, true)) {
            self_->inbox.push_back({ NetDriverEvent::Kind::Disconnected, peer, {} });
        }
    }

    void Close() override
    {
        if (!self_ || closing_) {
            return;
        }
        // Frees the address at once, so another driver may listen there before this one reads as
        // closed.
        hub_->Release(self_.get());
        // Starts from begin() each time because every pass erases the entry it looked at.
        while (!self_->links.empty()) {
            DisconnectPeer(self_->links.begin()->first);
        }
        closing_ = true;
    }

    bool IsClosed() const override { return !self_; }

    // Unlike Close, takes effect without a poll: unread events are dropped and this side gets no
    // Disconnected, though the linked ends do.
    void Abandon() override
    {
        if (!self_) {
            return;
        }
        hub_->Release(self_.get());
        while (!self_->links.empty()) {
            Unlink(self_->links.begin()->first, true);
        }
        self_.reset();
        closing_ = false;
    }

private:
    // Drops the link to `peer`; the other end hears of it after what it was sent.
    bool Unlink(uint32_t peer, bool tellRemote)
    {
        auto it = self_->links.find(peer);
        if (it == self_->links.end()) {
            return false;
        }
        if (auto remote = it->second.remote.lock(); remote && tellRemote) {
            // Both halves go together, which also frees a place under the listener's `maxPeers`.
            remote->links.erase(it->second.remotePeer);
            remote->inbox.push_back({ NetDriverEvent::Kind::Disconnected, it->second.remotePeer, {} });
        }
        self_->links.erase(it);
        return true;
    }

    std::shared_ptr<NetHub> hub_;
    // Null before a start and after a close or Abandon; the other methods take it as the sign of a
    // running driver.
    std::shared_ptr<HubEndpoint> self_;
    uint16_t boundPort_ { 0 };
    bool closing_ { false };
};

std::unique_ptr<NetDriver> NetHub::MakeDriver() { return std::make_unique<HubDriver>(shared_from_this()); }

bool NetHub::IsListening(const std::string& address, uint16_t port) const { return Find(address, port) != nullptr; }

void NetHub::BreakClientsOf(const std::string& address, uint16_t port)
{
    if (auto listener = Find(address, port)) {
        for (const auto& [peer, link] : listener->links) {
            if (auto client = link.remote.lock()) {
                // Only an event is queued; the links stay as they are. Peer 0 is the client's
                // number for its server.
                client->inbox.push_back({ NetDriverEvent::Kind::Failure, 0, {} });
            }
        }
    }
}

// Registers a listener, or returns false when the address is taken. Port 0 asks for a free one,
// which is written back through `port`: the first such call on a new hub tries 40000.
bool NetHub::Claim(const std::string& address, uint16_t& port, std::shared_ptr<HubEndpoint> endpoint)
{
    const std::string at = address.empty() ? "0.0.0.0" : address;
    auto taken = [this, &at](uint16_t p) {
        for (const auto& [key, weak] : listeners_) {
            if (key.second == p && !weak.expired() && (key.first == at || key.first == "0.0.0.0" || at == "0.0.0.0")) {
                return true;
            }
        }
        return false;
    };
    if (port == 0) {
        while (taken(nextPort_)) {
            ++nextPort_;
        }
        port = nextPort_++;
    } else if (taken(port)) {
        return false;
    }
    listeners_[{ at, port }] = endpoint;
    return true;
}

void NetHub::Release(const HubEndpoint* endpoint)
{
    for (auto it = listeners_.begin(); it != listeners_.end();) {
        auto held = it->second.lock();
        // Sweeps out expired entries along with the one asked for.
        it = (!held || held.get() == endpoint) ? listeners_.erase(it) : std::next(it);
    }
}

std::shared_ptr<HubEndpoint> NetHub::Find(const std::string& address, uint16_t port) const
{
    // An exact address wins over the wildcard listener of the same port.
    for (const auto& key : { std::make_pair(address, port), std::make_pair(std::string("0.0.0.0"), port) }) {
        if (auto it = listeners_.find(key); it != listeners_.end()) {
            if (auto held = it->second.lock()) {
                return held;
            }
        }
    }
    return nullptr;
}

}
