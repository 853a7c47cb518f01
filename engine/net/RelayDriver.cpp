/*
 * Makes peers behind a relay look like direct ones over a single link. Hosting and joining both
 * connect out to the relay; once that link is up, Poll announces the role with the allocation id,
 * and the relay's 'h' or 'p' answer opens Send. From then on Poll turns relay packets into driver
 * events, while a disconnection the host asks for waits in pending_ for the next Poll.
 */
#include "engine/net/RelayDriver.h"

#include "engine/net/RelayWire.h"

namespace engine {

namespace wire = relaywire;

namespace {

// A NetDriver whose peers sit behind a relay server: one link to the relay
// (any driver: ENet, or the hub) carries every peer's traffic. A host's
// peers are the relay's connection numbers; a client's only peer, its host,
// is 0. The host losing the relay is a transport failure.
class RelayDriver final : public NetDriver {
public:
    RelayDriver(std::unique_ptr<NetDriver> link, std::string allocationId)
        : link_(std::move(link))
        , allocationId_(std::move(allocationId))
    {
    }

    bool Listen(const std::string& address, uint16_t port, size_t, std::string& error) override
    {
        // The role is set before the link opens, because Poll picks the 'H' or 'P' greeting by it.
        hosting_ = true;
        return link_->Connect(address, port, error);
    }
    bool Connect(const std::string& address, uint16_t port, std::string& error) override
    {
        hosting_ = false;
        return link_->Connect(address, port, error);
    }
    // A host here connects out to the relay and listens on no port, so there is none to report.
    uint16_t BoundPort() const override { return 0; }

    bool Send(uint32_t peer, std::span<const uint8_t> bytes) override
    {
        if (!joined_) {
            return false;
        }
        // A host names the target: peer 3 goes out as 'M', 3, 0, 0, 0, then the body. A client has
        // one peer, so its body follows the kind byte directly.
        return link_->Send(0, hosting_ ? wire::Packet('M', peer, bytes) : wire::Packet('M', bytes));
    }

    void Poll(std::vector<NetDriverEvent>& out) override
    {
        out.insert(out.end(), std::make_move_iterator(pending_.begin()), std::make_move_iterator(pending_.end()));
        pending_.clear();
        std::vector<NetDriverEvent> events;
        link_->Poll(events);
        using Kind = NetDriverEvent::Kind;
        for (auto& ev : events) {
            switch (ev.kind) {
            case Kind::Connected:
                // This is only the link to the relay coming up, so no Connected is reported yet: a
                // client reports it on 'p', and a host reports one for each 'C'.
                link_->Send(0, wire::Packet(hosting_ ? 'H' : 'P', allocationId_));
                break;
            case Kind::Disconnected:
                out.push_back({ hosting_ ? Kind::Failure : Kind::Disconnected, 0, {} });
                break;
            case Kind::Failure:
                out.push_back({ Kind::Failure, 0, {} });
                break;
            case Kind::Data:
                Translate(ev.bytes, out);
                break;
            }
        }
    }

    void DisconnectPeer(uint32_t peer) override
    {
        // A client's link is its only connection, so dropping the host means dropping the link. A
        // host must keep the link for its other peers and asks the relay to drop just one; the
        // event is queued only if that request was sent.
        if (!hosting_) {
            link_->DisconnectPeer(0);
        } else if (link_->Send(0, wire::Packet('K', peer))) {
            pending_.push_back({ NetDriverEvent::Kind::Disconnected, peer, {} });
        }
    }

    void Close() override { link_->Close(); }
    bool IsClosed() const override { return link_->IsClosed(); }
    void Abandon() override { link_->Abandon(); }

private:
    void Translate(const std::vector<uint8_t>& packet, std::vector<NetDriverEvent>& out)
    {
        using Kind = NetDriverEvent::Kind;
        if (packet.empty()) {
            return;
        }
        // Empty for packets under five bytes, so a host ignores a 'C', 'D' or 'M' too short to
        // hold a connection number.
        const auto connection = wire::Connection(packet);
        switch (packet[0]) {
        case 'h':
            joined_ = true;
            break;
        case 'p':
            joined_ = true;
            out.push_back({ Kind::Connected, 0, {} });
            break;
        case 'e':
            // The relay refused the allocation: a host cannot serve, a client cannot join.
            out.push_back({ hosting_ ? Kind::Failure : Kind::Disconnected, 0, {} });
            break;
        case 'C':
        case 'D':
            if (hosting_ && connection) {
                out.push_back({ packet[0] == 'C' ? Kind::Connected : Kind::Disconnected, *connection, {} });
            }
            break;
        case 'M':
            if (hosting_ && connection) {
                // The body starts after the kind byte and four number bytes; a packet of exactly
                // five bytes gives a Data event with no bytes.
                out.push_back({ Kind::Data, *connection, { packet.begin() + 5, packet.end() } });
            } else if (!hosting_) {
                out.push_back({ Kind::Data, 0, { packet.begin() + 1, packet.end() } });
            }
            break;
        default:
            break;
        }
    }

    std::unique_ptr<NetDriver> link_;
    std::string allocationId_;
    bool hosting_ { false };
    bool joined_ { false };
    std::vector<NetDriverEvent> pending_;
};

}

std::unique_ptr<NetDriver> MakeRelayDriver(std::unique_ptr<NetDriver> link, std::string allocationId)
{
    return std::make_unique<RelayDriver>(std::move(link), std::move(allocationId));
}

}
