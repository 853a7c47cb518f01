// One contract for the network managers, run over ENet on 127.0.0.1 and over
// the in-memory hub: whatever passes on the hub must pass on UDP, so the
// showroom's tests on the hub say something about the real link.

#include "engine/net/NetHub.h"
#include "engine/net/NetworkManager.h"
#include "engine/net/NetworkTransport.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

using namespace engine;

namespace {

// The parameter each test runs with. Make turns Hub into the fixture's shared NetHub and Enet into
// a null one.
enum class Backend { Enet, Hub };

// A world holding one manager with its transport.
struct Endpoint {
    // A null `hub` skips UseHub, so the transport keeps its default link; the Enet runs depend on
    // that.
    explicit Endpoint(const std::shared_ptr<NetHub>& hub)
    {
        auto& object = driver.world.CreateObject("NetworkManager");
        transport = &object.AddComponent<NetworkTransport>();
        manager = &object.AddComponent<NetworkManager>();
        manager->settings.transport = transport;
        if (hub) {
            transport->UseHub(hub);
        }
        // 400 ms is far below the 5 s bounds in the tests that lose a peer, so a vanished or
        // unanswering side is noticed well before StepUntil gives up.
        transport->settings.disconnectTimeoutMs = 400;
        transport->settings.connectTimeoutMs = 400;
    }
    // Holds the world the two components live in, so the raw pointers below must not be used after
    // the Endpoint is gone.
    TestDriver driver;
    NetworkTransport* transport { nullptr };
    NetworkManager* manager { nullptr };
};

class NetworkManagerContract : public ::testing::TestWithParam<Backend> {
protected:
    // Gives an endpoint that has not started, for tests that choose the address and the kind of
    // start themselves. Hub endpoints of one test share `hub_`, which is how they reach one
    // another.
    std::unique_ptr<Endpoint> Make()
    {
        return std::make_unique<Endpoint>(GetParam() == Backend::Hub ? hub_ : nullptr);
    }

    std::unique_ptr<Endpoint> MakeHost()
    {
        auto host = Make();
        // Port 0 asks for any free port, so no fixed number can clash; MakeClient reads the real
        // one from ListeningPort afterwards.
        host->transport->SetConnectionData("127.0.0.1", 0);
        // EXPECT and not ASSERT, because googletest's ASSERT macros return without a value and
        // cannot stand in a function that returns one.
        EXPECT_TRUE(host->manager->StartHost()) << "a host starts on a free port";
        return host;
    }

    // The host must have started already, as its port is read here. On return the client has only
    // begun its attempt: step both sides until IsConnectedClient holds before relying on the link.
    std::unique_ptr<Endpoint> MakeClient(const Endpoint& host)
    {
        auto client = Make();
        client->transport->SetConnectionData("127.0.0.1", host.manager->ListeningPort());
        EXPECT_TRUE(client->manager->StartClient()) << "a client starts towards the host";
        return client;
    }

    // Steps every endpoint a frame at a time, a little apart on the wall
    // clock for UDP; the bound only keeps a broken run from hanging.
    bool StepUntil(std::initializer_list<Endpoint*> endpoints, const std::function<bool()>& done,
        std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + bound;
        while (std::chrono::steady_clock::now() < deadline) {
            // All listed endpoints get their frame before `done` is asked. One left out gets no
            // frame at all, so both ends of a link must be listed for an exchange to finish.
            for (Endpoint* e : endpoints) {
                e->driver.Step();
            }
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // googletest builds a new fixture for each test, so hub hosts of one test cannot be seen from
    // another. Enet runs create the hub too but never hand it on.
    std::shared_ptr<NetHub> hub_ = NetHub::Create();
};

// A four-byte body in the machine's own byte order, which the handlers read back in the same
// process. On a little-endian machine 258 becomes the bytes 2, 1, 0, 0.
std::vector<uint8_t> Numbered(uint32_t n)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &n, 4);
    return bytes;
}

}

TEST_P(NetworkManagerContract, ClientsGetIdsOneAndTwoAndTheHostKeepsZero)
{
    auto host = MakeHost();
    std::vector<uint64_t> connected;
    // MakeHost has already returned from StartHost here, yet the list expected below begins with
    // 0: the host's own client has to be reported during a later step, not inside the start.
    host->manager->clientConnected.Add([&](uint64_t id) { connected.push_back(id); });
    auto a = MakeClient(*host);
    // The first client is connected before the second one starts, which settles who gets id 1.
    ASSERT_TRUE(StepUntil({ host.get(), a.get() }, [&] { return a->manager->IsConnectedClient(); }))
        << "the first client connects";
    auto b = MakeClient(*host);
    ASSERT_TRUE(StepUntil({ host.get(), a.get(), b.get() }, [&] { return b->manager->IsConnectedClient(); }))
        << "the second client connects";

    EXPECT_EQ(a->manager->LocalClientId(), 1u) << "the first client is id 1";
    EXPECT_EQ(b->manager->LocalClientId(), 2u) << "the second client is id 2";
    EXPECT_EQ(host->manager->ConnectedClientsIds(), (std::vector<uint64_t> { 0, 1, 2 }))
        << "the host lists its own client 0, then 1 and 2";
    EXPECT_EQ(connected, (std::vector<uint64_t> { 0, 1, 2 })) << "each connection is reported once, in order";
    EXPECT_TRUE(host->manager->IsHost() && host->manager->IsServer()) << "a host is a server with a local client";
    EXPECT_TRUE(a->manager->IsClient() && !a->manager->IsServer()) << "a client is no server";
}

TEST_P(NetworkManagerContract, AThousandMessagesArriveInOrderFromEachClient)
{
    auto host = MakeHost();
    // The checks below tie id 1 to `a` and id 2 to `b`, so the two must be started in this order.
    auto a = MakeClient(*host);
    auto b = MakeClient(*host);
    ASSERT_TRUE(StepUntil({ host.get(), a.get(), b.get() },
        [&] { return a->manager->IsConnectedClient() && b->manager->IsConnectedClient(); }))
        << "both clients connect";

    std::map<uint64_t, std::vector<uint32_t>> got;
    host->manager->CustomMessaging()->Register("seq", [&](uint64_t sender, NetReader& reader) {
        uint32_t n = 0;
        // In a lambda ASSERT leaves only the handler: a short body is recorded as a failure and
        // its number is not pushed.
        ASSERT_TRUE(reader.ReadBytes(&n, 4)) << "each body holds its number";
        got[sender].push_back(n);
    });
    // All 2000 messages are sent before the next frame, so each link has to hold 1000 at once. The
    // ranges 0 to 999 and 1000 to 1999 do not overlap, so a message credited to the wrong sender
    // shows up in the checks.
    for (uint32_t n = 0; n < 1000; ++n) {
        ASSERT_TRUE(a->manager->CustomMessaging()->Send("seq", 0, Numbered(n))) << "client 1 sends " << n;
        ASSERT_TRUE(b->manager->CustomMessaging()->Send("seq", 0, Numbered(1000 + n))) << "client 2 sends " << n;
    }
    // Indexing the map creates empty lists, so asking before the first message is fine. The sizes
    // must be exactly 1000: a count that jumps past it never satisfies the wait.
    ASSERT_TRUE(StepUntil({ host.get(), a.get(), b.get() }, [&] { return got[1].size() == 1000 && got[2].size() == 1000; }))
        << "every message arrives";
    for (uint32_t n = 0; n < 1000; ++n) {
        ASSERT_EQ(got[1][n], n) << "client 1's messages keep their order";
        ASSERT_EQ(got[2][n], 1000 + n) << "client 2's messages keep their order";
    }
}

TEST_P(NetworkManagerContract, AKilledClientIsReportedGoneWithinTheTimeOut)
{
    auto host = MakeHost();
    auto a = MakeClient(*host);
    ASSERT_TRUE(StepUntil({ host.get(), a.get() }, [&] { return a->manager->IsConnectedClient(); })) << "the client connects";
    std::vector<uint64_t> gone;
    host->manager->clientDisconnected.Add([&](uint64_t id) { gone.push_back(id); });

    // Kill sends no farewell, and only the host is stepped from here on, so the host has to find
    // the loss by its own time-out.
    a->manager->Kill();
    EXPECT_TRUE(StepUntil({ host.get() }, [&] { return !gone.empty(); }, std::chrono::seconds(5)))
        << "the host hears of a client that vanished without a word";
    EXPECT_EQ(gone, (std::vector<uint64_t> { 1 })) << "the gone client is reported by its id";
    EXPECT_EQ(host->manager->ConnectedClientsIds(), (std::vector<uint64_t> { 0 })) << "only the host's own client is left";
}

TEST_P(NetworkManagerContract, AShutdownDeliversWhatWasQueuedAndCanBeWatched)
{
    auto host = MakeHost();
    auto a = MakeClient(*host);
    ASSERT_TRUE(StepUntil({ host.get(), a.get() }, [&] { return a->manager->IsConnectedClient(); })) << "the client connects";
    std::vector<uint32_t> got;
    host->manager->CustomMessaging()->Register("seq", [&](uint64_t, NetReader& reader) {
        uint32_t n = 0;
        reader.ReadBytes(&n, 4);
        got.push_back(n);
    });
    bool gone = false;
    host->manager->clientDisconnected.Add([&](uint64_t) { gone = true; });

    // No frame runs between these sends and Shutdown, so the host has read none of them when the
    // shutdown begins.
    for (uint32_t n = 0; n < 200; ++n) {
        a->manager->CustomMessaging()->Send("seq", 0, Numbered(n));
    }
    // Shutdown only begins here, unlike Kill: the manager goes on listening until later steps have
    // delivered what was queued.
    a->manager->Shutdown();
    EXPECT_TRUE(a->manager->IsListening()) << "a shutting-down manager still listens";
    EXPECT_TRUE(a->manager->ShutdownInProgress()) << "the shutdown is under way";
    // 999 lies outside the 0 to 199 sent above, so if it slipped through, both the count and the
    // last value below would be wrong.
    EXPECT_FALSE(a->manager->CustomMessaging()->Send("seq", 0, Numbered(999))) << "nothing is sent once shutting down";

    // The client's end and the host's notice may fall in different frames, so the wait needs both
    // before the received numbers are judged.
    ASSERT_TRUE(StepUntil({ host.get(), a.get() }, [&] { return !a->manager->IsListening() && gone; }))
        << "the shutdown completes and the host hears of it";
    EXPECT_FALSE(a->manager->ShutdownInProgress()) << "a completed shutdown is no longer in progress";
    ASSERT_EQ(got.size(), 200u) << "every message sent before the shutdown arrives";
    EXPECT_EQ(got.back(), 199u) << "the last queued message arrives last";
    EXPECT_TRUE(a->manager->StartClient()) << "a manager that shut down starts again";
}

TEST_P(NetworkManagerContract, ASecondHostOnATakenPortFails)
{
    auto first = MakeHost();
    auto second = Make();
    second->transport->SetConnectionData("127.0.0.1", first->manager->ListeningPort());
    // Capture goes on before the start, so that the refusal's line is there for Contains to find.
    second->driver.world.GetLog().SetCapture(true);
    EXPECT_FALSE(second->manager->StartHost()) << "a port already listened on is refused";
    EXPECT_FALSE(second->manager->IsListening()) << "a refused host does not listen";
    EXPECT_TRUE(second->driver.world.GetLog().Contains("[NetworkManager] cannot start as host")) << "the refusal is logged";
}

TEST_P(NetworkManagerContract, AClientWithNoServerIsReportedDisconnected)
{
    auto probe = MakeHost();
    const uint16_t port = probe->manager->ListeningPort();
    // Starting a host and killing it yields a port number that was usable a moment ago and that
    // nobody answers on now.
    probe->manager->Kill();
    auto a = Make();
    a->transport->SetConnectionData("127.0.0.1", port);
    ASSERT_TRUE(a->manager->StartClient()) << "a client start is only an attempt";
    bool gone = false;
    a->manager->clientDisconnected.Add([&](uint64_t) { gone = true; });
    EXPECT_TRUE(StepUntil({ a.get() }, [&] { return gone; }, std::chrono::seconds(5)))
        << "a connection nobody answers is reported lost";
    // Nothing called Shutdown on this client: losing the attempt must stop it by itself.
    EXPECT_FALSE(a->manager->IsListening()) << "the failed client stops";
}

TEST_P(NetworkManagerContract, AHandlerMayShutDownTheManagerThatCallsIt)
{
    auto host = MakeHost();
    auto a = MakeClient(*host);
    ASSERT_TRUE(StepUntil({ host.get(), a.get() }, [&] { return a->manager->IsConnectedClient(); })) << "the client connects";
    int calls = 0;
    // The handler removes its own registration and then still uses its captures, so the manager
    // must keep the function alive until the call returns.
    a->manager->CustomMessaging()->Register("bye", [&](uint64_t sender, NetReader&) {
        ++calls;
        EXPECT_EQ(sender, 0u) << "a client hears only from the server";
        a->manager->CustomMessaging()->Unregister("bye");
        a->manager->Shutdown();
    });
    // All three are sent before either side is stepped, so they can wait in the same poll; a count
    // of 1 then shows that the other two were dropped.
    for (int i = 0; i < 3; ++i) {
        host->manager->CustomMessaging()->Send("bye", 1, Numbered(i));
    }
    ASSERT_TRUE(StepUntil({ host.get(), a.get() }, [&] { return !a->manager->IsListening(); })) << "the shutdown completes";
    EXPECT_EQ(calls, 1) << "the rest of the poll is dropped once the handler shut its manager down";
}

// The lambda supplies the suffix of each test name, such as
// AClientWithNoServerIsReportedDisconnected/Hub, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Backends, NetworkManagerContract, ::testing::Values(Backend::Enet, Backend::Hub),
    [](const auto& info) { return info.param == Backend::Enet ? std::string("Enet") : std::string("Hub"); });
