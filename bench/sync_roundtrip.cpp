// A configuration (a 452-byte sync message) sent from a tablet to the headset
// and answered, over 127.0.0.1: through our channel (NetworkRelay framing and
// dispatch on the network managers over ENet) and through bare ENet calls
// in the same run, so the ratio shows what the channel costs on top of UDP.
#include "Network/NetworkRelay.h"

#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkTransport.h"
#include "engine/testing/TestDriver.h"

#include <benchmark/benchmark.h>
#include <enet/enet.h> // the bare reference

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Both pairs build their message here, so the channel and bare ENet carry the same bytes: the
// serialised configuration with its message type added.
std::vector<uint8_t> Configuration()
{
    NetworkSyncData::CarCustomizeData config;
    config.versionID = "Vordi_Terran_2025_GT";
    config.colorMainId = "PAINT_RED";
    config.packsIDs = "WINTER;TECH;";
    return NetworkSyncData::AddMessageType(NetworkSyncData::MessageType::CARCONFIG, NetworkSyncData::getBytesFromData(config));
}

// A headset and a tablet, each a world with its relay and one manager.
struct ChannelPair {
    // Each side has a driver and world of its own, so host and client can run in one process and
    // meet only through their transports. The relay is handed its manager and transport directly.
    struct Side {
        engine::TestDriver driver;
        engine::NetworkManager* nm { nullptr };
        NetworkRelay* relay { nullptr };
        Side()
        {
            driver.world.GetLog().SetEchoToStderr(false);
            auto& net = driver.world.CreateObject("NetworkManager");
            auto& transport = net.AddComponent<engine::NetworkTransport>();
            nm = &net.AddComponent<engine::NetworkManager>();
            nm->settings.transport = &transport;
            relay = &driver.world.CreateObject("NetworkRelay").AddComponent<NetworkRelay>();
            relay->_nm = nm;
            relay->_transport = &transport;
        }
    };
    // The handlers added in the constructor capture this pair's address, so it must stay where it
    // was built; the callers construct it in place and pass it by reference.
    Side host, client;
    std::vector<uint8_t> message = Configuration();
    int answers { 0 };
    bool ok { false };

    ChannelPair()
    {
        host.relay->isHost = true;
        // Port 0 leaves the choice of a free port to the system. That is why the host starts
        // first: the client needs the number from ListeningPort.
        host.nm->settings.transport->SetConnectionData("127.0.0.1", 0);
        if (!host.nm->StartHost()) {
            return;
        }
        host.relay->HookNetworkCallbacks();
        client.nm->settings.transport->SetConnectionData("127.0.0.1", host.nm->ListeningPort());
        if (!client.nm->StartClient()) {
            return;
        }
        client.relay->HookNetworkCallbacks();
        // The host answers from inside its receive handler with the stored bytes, and the client
        // only counts. Both handlers take the decoded configuration, so a round trip includes
        // decoding at both ends.
        host.relay->receiveCarConfiguration.Add([this](NetworkSyncData::CarCustomizeData) { host.relay->SendMessageToPlayers(message); });
        client.relay->receiveCarConfiguration.Add([this](NetworkSyncData::CarCustomizeData) { ++answers; });
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        // Nothing else drives the two managers, so the handshake moves on only while this loop
        // polls them. After five seconds it gives up and ok stays false.
        while (!client.nm->IsConnectedClient() && Clock::now() < deadline) {
            Poll();
        }
        ok = client.nm->IsConnectedClient();
    }
    void Poll()
    {
        host.nm->Poll();
        client.nm->Poll();
    }
    // An answer shows as a change in the counter. After a timeout, a late answer would be taken
    // for that of the next trip, so callers stop at the first false.
    bool RoundTrip()
    {
        const int before = answers;
        client.relay->SendMessageToServer(message);
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        while (answers == before && Clock::now() < deadline) {
            Poll();
        }
        return answers != before;
    }
};

// The same exchange with ENet alone: one reliable packet each way.
struct BarePair {
    ENetHost* server { nullptr };
    ENetHost* client { nullptr };
    // Peers live inside the ENet hosts, so they are never freed on their own and are gone once
    // their host is destroyed.
    ENetPeer* toServer { nullptr };
    ENetPeer* toClient { nullptr };
    std::vector<uint8_t> message = Configuration();
    bool ok { false };

    BarePair()
    {
        enet_initialize();
        ENetAddress at {};
        enet_address_set_host_ip(&at, "127.0.0.1");
        at.port = 0;
        // Room for four peers on one channel, with no bandwidth limit either way. The client host
        // below has no address to listen on and a single outgoing peer.
        server = enet_host_create(&at, 4, 1, 0, 0);
        client = enet_host_create(nullptr, 1, 1, 0, 0);
        if (!server || !client) {
            return;
        }
        ENetAddress bound {};
        // The server was bound to port 0, so its real port is read back from the socket; the
        // loopback address is then put in again for the client to dial.
        enet_socket_get_address(server->socket, &bound);
        bound.host = at.host;
        toServer = enet_host_connect(client, &bound, 1, 0);
        const auto deadline = Clock::now() + std::chrono::seconds(5);
        bool clientUp = false;
        ENetEvent ev {};
        // Each end reports the connection by its own event, and both are needed: toClient is known
        // only from the server's. The zero timeouts let one thread serve the two hosts in turn
        // without one blocking the other.
        while ((!clientUp || !toClient) && Clock::now() < deadline) {
            if (enet_host_service(client, &ev, 0) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT) {
                clientUp = true;
            }
            if (enet_host_service(server, &ev, 0) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT) {
                toClient = ev.peer;
            }
        }
        ok = clientUp && toClient;
    }
    // Either host may be null when creation failed, so each is checked by itself.
    ~BarePair()
    {
        if (client) {
            enet_host_destroy(client);
        }
        if (server) {
            enet_host_destroy(server);
        }
    }
    bool RoundTrip()
    {
        enet_peer_send(toServer, 0, enet_packet_create(message.data(), message.size(), ENET_PACKET_FLAG_RELIABLE));
        // A send only queues the packet; the flush puts it on the wire now rather than at the next
        // service call.
        enet_host_flush(client);
        const auto deadline = Clock::now() + std::chrono::seconds(2);
        ENetEvent ev {};
        while (Clock::now() < deadline) {
            if (enet_host_service(server, &ev, 0) > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE) {
                // Creating the packet copies the received bytes, so the received one can be
                // destroyed straight after.
                enet_peer_send(toClient, 0, enet_packet_create(ev.packet->data, ev.packet->dataLength, ENET_PACKET_FLAG_RELIABLE));
                enet_packet_destroy(ev.packet);
                enet_host_flush(server);
            }
            if (enet_host_service(client, &ev, 0) > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE) {
                enet_packet_destroy(ev.packet);
                return true;
            }
        }
        return false;
    }
};

// Works for either pair, which needs only ok and RoundTrip. The pair is built before the loop, so
// connecting is not timed.
template<typename Pair>
void RoundTrips(benchmark::State& state)
{
    Pair pair;
    if (!pair.ok) {
        state.SkipWithError("no connection on 127.0.0.1");
        return;
    }
    for (auto _ : state) {
        if (!pair.RoundTrip()) {
            state.SkipWithError("a round trip was lost");
            return;
        }
    }
}

void BM_ChannelRoundTrip(benchmark::State& state) { RoundTrips<ChannelPair>(state); }
void BM_BareEnetRoundTrip(benchmark::State& state) { RoundTrips<BarePair>(state); }
BENCHMARK(BM_ChannelRoundTrip)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareEnetRoundTrip)->Unit(benchmark::kMicrosecond);

// Seconds per round trip over `count` of them; 0 when one was lost.
template<typename Pair>
double Timed(Pair& pair, int count)
{
    const auto start = Clock::now();
    for (int i = 0; i < count; ++i) {
        if (!pair.RoundTrip()) {
            return 0.0;
        }
    }
    // 2000 trips in 0.1 s give 0.00005 s each, which main prints as 50.0 us.
    return std::chrono::duration<double>(Clock::now() - start).count() / count;
}

}

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // These figures are only reported; the ratio comes from the rounds timed below on fresh pairs.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Best of three rounds each, taken in turn, so both see the same machine.
    ChannelPair channel;
    BarePair bare;
    if (!channel.ok || !bare.ok) {
        std::fprintf(stderr, "sync_roundtrip: no connection on 127.0.0.1\n");
        return 1;
    }
    constexpr int Count = 2000;
    // Far above any real time, so the first round replaces both.
    double bestChannel = 1e9, bestBare = 1e9;
    for (int round = 0; round < 3; ++round) {
        const double c = Timed(channel, Count);
        const double b = Timed(bare, Count);
        // A lost trip comes back as 0, which std::min would keep as the best time, so it has to
        // end the run before the minimum is taken.
        if (c <= 0.0 || b <= 0.0) {
            std::fprintf(stderr, "sync_roundtrip: a round trip was lost\n");
            return 1;
        }
        bestChannel = std::min(bestChannel, c);
        bestBare = std::min(bestBare, b);
    }
    std::printf("round trip of a %zu-byte configuration: channel %.1f us, bare ENet %.1f us (best of 3 rounds of %d)\n",
        channel.message.size(), bestChannel * 1e6, bestBare * 1e6, Count);
    // Both times are in seconds, so the unit cancels: 60 us against 40 us prints 1.50.
    std::printf("ratio channel/bare_enet: %.2f\n", bestChannel / bestBare);
    return 0;
}
