// vordi-relay: a relay server for the sync channel. It hands out allocations
// (each with a join code), binds each allocation to the host that claims it,
// and forwards bytes between that host and the clients that join it, so a
// tablet reaches a headset that it cannot reach directly.
//
//   vordi-relay --port N     (0 picks a free port; binds 127.0.0.1)
//
// It prints "listening on 127.0.0.1:PORT" once it accepts connections. Join
// codes never appear in what it prints.
#include "engine/net/NetDriver.h"
#include "engine/net/RelayWire.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace wire = engine::relaywire;
using engine::NetDriverEvent;

namespace {

// One relay session. The host is empty until a peer claims the allocation, and clients holds the
// driver's peer numbers, which also serve as connection numbers in messages to and from the host.
struct Allocation {
    std::string code;
    size_t maxConnections { 5 };
    std::optional<uint32_t> host;
    std::set<uint32_t> clients;
};

// Keeps the allocations and routes packets by their first byte. An allocation is found by id, its
// id by join code, and hostOf_ and clientOf_ lead from a peer back to its allocation id. These
// maps have to change together, or a packet would be routed to a session that has ended.
class Relay {
public:
    explicit Relay(engine::NetDriver& driver)
        : driver_(driver)
    {
    }

    // A new connection needs no entry: a peer gets a role only by sending 'H' or 'P'.
    void Handle(NetDriverEvent& ev)
    {
        switch (ev.kind) {
        case NetDriverEvent::Kind::Data:
            Packet(ev.peer, ev.bytes);
            break;
        case NetDriverEvent::Kind::Disconnected:
            Gone(ev.peer);
            break;
        default:
            break;
        }
    }

private:
    void Packet(uint32_t peer, const std::vector<uint8_t>& p)
    {
        if (p.empty()) {
            return;
        }
        // The same text is read as a join code for 'L' and as an allocation id for 'H' and 'P'.
        const std::string text = wire::Text(p);
        switch (p[0]) {
        case 'A': {
            const std::string id = "a" + std::to_string(++made_);
            Allocation a;
            a.code = NewCode();
            // The second byte is the client limit: without it the limit is 5, and 0 is raised to
            // 1.
            a.maxConnections = p.size() > 1 ? std::max<size_t>(1, p[1]) : 5;
            byCode_[a.code] = id;
            // The leading length byte lets the receiver split id from code: the first allocation
            // answers with 2, "a1", then the six code characters.
            const std::string reply = std::string(1, static_cast<char>(id.size())) + id + a.code;
            allocations_[id] = std::move(a);
            driver_.Send(peer, wire::Packet('a', reply));
            break;
        }
        case 'L': {
            // Only turns a join code into an allocation id; the peer becomes a client when it
            // sends 'P' with that id.
            auto it = byCode_.find(text);
            driver_.Send(peer, it == byCode_.end() ? wire::Packet('e', std::string("join code not found")) : wire::Packet('l', it->second));
            break;
        }
        case 'H': {
            auto it = allocations_.find(text);
            // An allocation takes one host, so a second claim is refused while the first stands.
            if (it == allocations_.end() || it->second.host) {
                driver_.Send(peer, wire::Packet('e', std::string("allocation not available")));
                break;
            }
            it->second.host = peer;
            hostOf_[peer] = text;
            driver_.Send(peer, wire::Packet('h'));
            break;
        }
        case 'P': {
            auto it = allocations_.find(text);
            // Joining needs a host already in place and a free slot: with a limit of 5, a sixth
            // client is refused.
            if (it == allocations_.end() || !it->second.host || it->second.clients.size() >= it->second.maxConnections) {
                driver_.Send(peer, wire::Packet('e', std::string("allocation not joinable")));
                break;
            }
            it->second.clients.insert(peer);
            clientOf_[peer] = text;
            driver_.Send(peer, wire::Packet('p'));
            // Tells the host the new client's peer number, which it puts in its 'M' and 'K'
            // packets to address that client.
            driver_.Send(*it->second.host, wire::Packet('C', peer));
            break;
        }
        case 'M':
            Forward(peer, p);
            break;
        case 'K': {
            auto connection = wire::Connection(p);
            auto host = hostOf_.find(peer);
            // A host can drop only clients of its own allocation. The maps stay as they are here;
            // Gone clears the client when its Disconnected event is handled.
            if (connection && host != hostOf_.end() && allocations_[host->second].clients.count(*connection)) {
                driver_.DisconnectPeer(*connection);
            }
            break;
        }
        default:
            break;
        }
    }

    // Translates between the two packet forms. A host's packet names its target in the four bytes
    // after the kind, and these are cut off, so 25 bytes carry 20 of payload. A client's packet
    // gets the sender's number added, so the host can tell its clients apart. Packets from peers
    // without a role, or for a connection outside the host's allocation, are dropped.
    void Forward(uint32_t peer, const std::vector<uint8_t>& p)
    {
        if (auto host = hostOf_.find(peer); host != hostOf_.end()) {
            auto connection = wire::Connection(p);
            if (connection && allocations_[host->second].clients.count(*connection)) {
                driver_.Send(*connection, wire::Packet('M', std::span<const uint8_t>(p).subspan(5)));
            }
        } else if (auto client = clientOf_.find(peer); client != clientOf_.end()) {
            auto& a = allocations_[client->second];
            if (a.host) {
                driver_.Send(*a.host, wire::Packet('M', peer, std::span<const uint8_t>(p).subspan(1)));
            }
        }
    }

    // Losing the host ends the whole session, while losing a client frees its slot and sends the
    // host a 'D' with its number.
    void Gone(uint32_t peer)
    {
        if (auto host = hostOf_.find(peer); host != hostOf_.end()) {
            auto& a = allocations_[host->second];
            for (uint32_t c : a.clients) {
                driver_.DisconnectPeer(c);
                // Forgotten at once, so a later Disconnected event for this client finds no role
                // and does nothing.
                clientOf_.erase(c);
            }
            // The code goes first because a refers into the allocation erased next, and the host
            // entry goes last because its iterator supplies the id.
            byCode_.erase(a.code);
            allocations_.erase(host->second);
            hostOf_.erase(host);
        } else if (auto client = clientOf_.find(peer); client != clientOf_.end()) {
            auto it = allocations_.find(client->second);
            if (it != allocations_.end()) {
                it->second.clients.erase(peer);
                if (it->second.host) {
                    driver_.Send(*it->second.host, wire::Packet('D', peer));
                }
            }
            clientOf_.erase(client);
        }
    }

    // Draws again until no current allocation uses the code. The alphabet leaves out I, O, 0 and
    // 1, and its 32 characters must match the modulus below.
    std::string NewCode()
    {
        static constexpr char Alphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
        std::string code;
        do {
            code.clear();
            for (int i = 0; i < 6; ++i) {
                code += Alphabet[std::rand() % 32];
            }
        } while (byCode_.count(code));
        return code;
    }

    engine::NetDriver& driver_;
    // Only counts up, so an id is not reused after its allocation ends.
    int made_ { 0 };
    std::map<std::string, Allocation> allocations_;
    std::map<std::string, std::string> byCode_;
    std::map<uint32_t, std::string> hostOf_;
    std::map<uint32_t, std::string> clientOf_;
};

}

int main(int argc, char** argv)
{
    int port = -1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--port" && i + 1 < argc) {
            char* end = nullptr;
            const long value = std::strtol(argv[++i], &end, 10);
            // A bad value such as "70000" becomes -1, which leads to the usage text below.
            port = (*end == '\0' && value >= 0 && value <= 65535) ? static_cast<int>(value) : -1;
        } else {
            port = -1;
            break;
        }
    }
    if (port < 0) {
        std::fprintf(stderr, "usage: vordi-relay --port N (0 to 65535; 0 picks a free port)\n");
        return 2;
    }
    std::srand(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    auto driver = engine::MakeEnetDriver({});
    std::string error;
    if (!driver->Listen("127.0.0.1", static_cast<uint16_t>(port), 64, error)) {
        std::fprintf(stderr, "[Relay] %s\n", error.c_str());
        return 1;
    }
    // Prints the port actually bound, which differs from the requested one when that was 0. The
    // flush gets the line out at once even through a pipe.
    std::printf("listening on 127.0.0.1:%u\n", driver->BoundPort());
    std::fflush(stdout);
    Relay relay(*driver);
    std::vector<NetDriverEvent> events;
    for (;;) {
        events.clear();
        driver->Poll(events);
        for (auto& ev : events) {
            relay.Handle(ev);
        }
        // Sleeps only after an empty poll, so waiting traffic is handled without added delay and
        // an idle relay does not spin.
        if (events.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}
