// LANDiscovery: the request, reply and key rules, the broadcast targets of an
// interface list, and real datagrams between instances kept on loopback by
// injected targets (never the machine's own networks).

#include "Network/LANDiscovery.h"

#include "UdpPort.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <poll.h>
#include <thread>

using Server = LANDiscovery::DiscoveredServer;

namespace {

// One discovery instance in its own stepped world, with the servers it reported.
struct Node {
    explicit Node(int port, const std::string& bind = "127.0.0.1")
    {
        driver.world.GetLog().SetCapture(true);
        driver.world.GetLog().SetEchoToStderr(false);
        discovery = &driver.world.CreateObject("LANDiscovery").AddComponent<LANDiscovery>();
        // For a server this is the port it binds. For a browser it is only the port its requests
        // are sent to, which is why both can be given the same number.
        discovery->discoveryPort = port;
        discovery->bindAddress = bind;
        discovery->onServerFound.Add([this](Server s) { found.push_back(s); });
    }

    void Serve(const std::string& code, const std::string& name, int lanPort, const std::string& device)
    {
        // The settings are written before StartListening so that the first request can already be
        // answered with them. `lanPort` is merely announced in the reply; the socket itself
        // listens on `discoveryPort`.
        discovery->discoveryToken = code;
        discovery->serverName = name;
        discovery->serverPort = lanPort;
        discovery->deviceId = device;
        discovery->StartListening();
    }

    bool Logged(const std::string& fragment) { return driver.world.GetLog().Contains(fragment); }

    engine::TestDriver driver;
    LANDiscovery* discovery { nullptr };
    std::vector<Server> found;
};

// Steps the browsing node, giving the datagrams real time between frames,
// until `done` holds; false after `frames`.
bool StepUntilFound(Node& node, const std::function<bool()>& done, int frames = 200)
{
    // Each round sleeps, steps one frame, then tests `done`, so a datagram that came in during the
    // sleep is seen in the same round. The default of 200 rounds allows at least 400 ms of real
    // time before giving up.
    for (int i = 0; i < frames; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        node.driver.Step();
        if (done()) {
            return true;
        }
    }
    return false;
}

// Steps for a while so that any late datagram has arrived and been drained.
void Settle(Node& node) { StepUntilFound(node, [] { return false; }, 40); }

}

TEST(LANDiscoveryRules, RequestTokensAnsweredByAServer)
{
    // A bare request is for every server, whatever its code. Once a colon is there, what follows
    // must equal the server's code exactly, even when it is empty: `VORDI_DISCOVER_V2:` is refused
    // by K7 but answered by a server without a code.
    const struct {
        const char* serverCode;
        const char* request;
        bool answered;
    } rows[] = {
        { "K7", "VORDI_DISCOVER_V2", true },
        { "K7", "VORDI_DISCOVER_V2:K7", true },
        { "K7", "VORDI_DISCOVER_V2:k7", false }, // the code is compared case for case
        { "K7", "VORDI_DISCOVER_V2:K70", false }, // and whole
        { "K7", "VORDI_DISCOVER_V2:", false },
        { "", "VORDI_DISCOVER_V2:", true },
        { "", "VORDI_DISCOVER_V2", true },
        { "K7", "VORDI_DISCOVER_V1:K7", false },
        { "K7", "HELLO", false },
    };
    for (const auto& row : rows) {
        EXPECT_EQ(LANDiscovery::RequestMatches(row.request, row.serverCode), row.answered)
            << "a server with code '" << row.serverCode << "' and the request '" << row.request << "'";
    }
}

TEST(LANDiscoveryRules, RepliesReadIntoRecords)
{
    // Fields are taken by position. In the row with the extra bar, `lier` lands in the port's
    // place and is no number, so the fallback 7777 is used, and the real port `7777` is then read
    // as the device id. Empty fields still count, so the row of bare bars has enough of them and
    // is read.
    const struct {
        const char* text;
        bool read;
        const char* code;
        const char* name;
        int port;
        const char* device;
    } rows[] = {
        { "VORDI_SERVER_V2|K7|Atelier|7777|D1", true, "K7", "Atelier", 7777, "D1" },
        { "VORDI_SERVER_V2|K7|Atelier|7778", true, "K7", "Atelier", 7778, "" }, // 4 fields: no device id
        { "VORDI_SERVER_V2|K7|Atelier", false, "", "", 0, "" }, // 3 fields are too few
        { "VORDI_SERVER_V2|K7|Atelier|x|D1", true, "K7", "Atelier", 7777, "D1" }, // the client's port stands in
        { "VORDI_SERVER_V2|K7|Ate|lier|7777|D1", true, "K7", "Ate", 7777, "7777" }, // a "|" shifts the fields
        { "VORDI_SERVER_V2||||", true, "", "", 7777, "" },
        { "VORDI_DISCOVER_V2|K7|Atelier|7777|D1", false, "", "", 0, "" },
    };
    for (const auto& row : rows) {
        // The last argument is the fallback port. It supplies the 7777 expected in the rows whose
        // port field is empty or not a number; the row announcing 7778 shows that a readable port
        // wins over it.
        auto server = LANDiscovery::ParseReply(row.text, "10.0.0.9", 7777);
        // This has to be an ASSERT: a row wrongly left unread would otherwise go on to skip its
        // field checks without a clear stop, and the `continue` below is meant only for rows that
        // should not be read.
        ASSERT_EQ(server.has_value(), row.read) << "whether '" << row.text << "' is read";
        if (!server) {
            continue;
        }
        EXPECT_EQ(server->linkCode, row.code) << row.text;
        EXPECT_EQ(server->name, row.name) << row.text;
        EXPECT_EQ(server->port, row.port) << row.text;
        EXPECT_EQ(server->deviceId, row.device) << row.text;
        EXPECT_EQ(server->ip, "10.0.0.9") << "the address is the sender's, for " << row.text;
    }
}

TEST(LANDiscoveryRules, TheAnsweringSideDropsBarsFromItsName)
{
    // The bar is removed rather than replaced, so `Ate|lier` becomes `Atelier`. Left in, it would
    // push the port and the device id one field along when the reply is read.
    std::string reply = LANDiscovery::BuildReply("K7", "Ate|lier", 7777, "D1");
    EXPECT_EQ(reply, "VORDI_SERVER_V2|K7|Atelier|7777|D1") << "a '|' in the name never reaches the reply";
    auto server = LANDiscovery::ParseReply(reply, "10.0.0.9", 1);
    ASSERT_TRUE(server) << "the reply built is read back";
    EXPECT_EQ(server->deviceId, "D1") << "the fields after the name stay in place";
}

TEST(LANDiscoveryRules, KeysReportEachHeadsetOnce)
{
    engine::TestDriver driver;
    driver.world.GetLog().SetEchoToStderr(false);
    auto& discovery = driver.world.CreateObject("LANDiscovery").AddComponent<LANDiscovery>();
    std::vector<std::string> reported;
    discovery.onServerFound.Add([&](Server s) { reported.push_back(s.ip); });

    // The rows share one component and build on each other, so their order is part of the test.
    // The key is the code if there is one, then the device id, then the address: the second row
    // differs in both id and address, yet K7 alone makes it a repeat.
    const struct {
        Server server;
        bool reported;
        const char* why;
    } rows[] = {
        { { "K7", "A", "10.0.0.1", 7777, "D1" }, true, "a first headset" },
        { { "K7", "A", "10.0.0.2", 7777, "D2" }, false, "the same code from another address" },
        { { "", "B", "10.0.0.3", 7777, "D3" }, true, "no code: keyed by device id" },
        { { "", "B", "10.0.0.4", 7777, "D3" }, false, "the same device id again" },
        { { "", "C", "10.0.0.5", 7777, "" }, true, "no code nor id: keyed by address" },
        { { "", "C", "10.0.0.6", 7777, "" }, true, "another address" },
        { { "", "C", "10.0.0.6", 7777, "" }, false, "the same address again" },
    };
    for (const auto& row : rows) {
        // Comparing the size before and after shows whether this very call raised the event,
        // whatever the earlier rows added.
        size_t before = reported.size();
        discovery.ReportFound(row.server);
        EXPECT_EQ(reported.size() > before, row.reported) << row.why;
    }
    discovery.ResetResults();
    discovery.ReportFound(rows[1].server);
    EXPECT_EQ(reported.back(), "10.0.0.2") << "after ResetResults a known code is reported again";
}

TEST(LANDiscoveryRules, TargetsOfAnInjectedInterfaceList)
{
    using Address = LANDiscovery::InterfaceAddress;
    const struct {
        std::vector<Address> interfaces;
        std::vector<std::string> targets;
        const char* why;
    } rows[] = {
        { { { "192.168.1.20", "255.255.255.0" } }, { "192.168.1.255", "255.255.255.255" }, "one Wi-Fi interface" },
        { { { "127.0.0.1", "255.0.0.0", true, true } }, { "255.255.255.255" }, "loopback is skipped" },
        { { { "10.1.2.3", "0.0.0.0" } }, { "255.255.255.255" }, "a mask of 0 is skipped" },
        { { { "10.1.2.3", "255.255.0.0", false } }, { "255.255.255.255" }, "an interface that is down is skipped" },
        { { { "10.1.2.3", "255.255.0.0" }, { "10.1.9.9", "255.255.0.0" }, { "172.16.5.1", "255.240.0.0" } },
            { "10.1.255.255", "172.31.255.255", "255.255.255.255" }, "one target per subnet, in order" },
        { {}, { "255.255.255.255" }, "no usable interface" },
    };
    for (const auto& row : rows) {
        // Each row gets a new world and component, so no target from an earlier row can hide a
        // missing one.
        engine::TestDriver driver;
        driver.world.GetLog().SetEchoToStderr(false);
        auto& discovery = driver.world.CreateObject("LANDiscovery").AddComponent<LANDiscovery>();
        // The lambda refers to `row` without copying it. That holds because the component is
        // destroyed at the end of the same round of the loop.
        discovery.listInterfaces = [&](std::vector<Address>& out, std::string&) {
            out = row.interfaces;
            return true;
        };
        discovery.RefreshBroadcastTargets();
        EXPECT_EQ(discovery.broadcastTargets, row.targets) << row.why;
    }
}

TEST(LANDiscoveryRules, AFailedListingKeepsWhatWasFound)
{
    engine::TestDriver driver;
    driver.world.GetLog().SetCapture(true);
    driver.world.GetLog().SetEchoToStderr(false);
    auto& discovery = driver.world.CreateObject("LANDiscovery").AddComponent<LANDiscovery>();
    // The lister fills in one interface and then returns false, as a listing that breaks off
    // midway would. What is already in `out` must be used and the error text passed to the log,
    // rather than the whole result being thrown away.
    discovery.listInterfaces = [](std::vector<LANDiscovery::InterfaceAddress>& out, std::string& error) {
        out.push_back({ "192.168.1.20", "255.255.255.0" });
        error = "interface vanished";
        return false;
    };
    discovery.RefreshBroadcastTargets();
    EXPECT_EQ(discovery.broadcastTargets, (std::vector<std::string> { "192.168.1.255", "255.255.255.255" }))
        << "the targets found before the failure and the limited broadcast";
    EXPECT_TRUE(driver.world.GetLog().Contains("[LANDiscovery] Enumeration des interfaces : interface vanished"))
        << "the failure is logged";
}

class LANDiscoveryLoopback : public ::testing::Test {
protected:
    // Googletest builds a new fixture for each test, so every test looks for a port of its own,
    // and all its nodes share that number.
    int port = FreeUdpPort();
};

TEST_F(LANDiscoveryLoopback, ABrowserFindsAServerAndTheReplyReachesItsOwnPort)
{
    Node server(port);
    server.Serve("K7", "Atelier", 7790, "D1");
    ASSERT_TRUE(server.discovery->IsListening()) << "the server listens on the free port";
    Node client(port);
    // The targets must be set before StartBrowsing, which sends a first request at once. With them
    // the requests go to loopback only, not to the broadcast addresses of the machine's
    // interfaces.
    client.discovery->fixedTargets = { "127.0.0.1" };
    client.discovery->StartBrowsing("");
    ASSERT_TRUE(client.discovery->IsBrowsing()) << "the client browses";
    EXPECT_NE(client.discovery->BoundPort(), port) << "the client sends from a port of its own";

    // The server's world is never stepped, so the answer comes from its socket thread. Only the
    // client needs frames, as its reports are raised while it steps.
    ASSERT_TRUE(StepUntilFound(client, [&] { return !client.found.empty(); })) << "the reply comes back to the request's port";
    // Stopping at the first report would prove nothing about repeats. The extra frames let further
    // replies arrive, and these must not add to `found`.
    Settle(client);
    ASSERT_EQ(client.found.size(), 1u) << "repeated requests report the headset once";
    EXPECT_EQ(client.found[0].linkCode, "K7") << "the link code";
    EXPECT_EQ(client.found[0].name, "Atelier") << "the name";
    EXPECT_EQ(client.found[0].port, 7790) << "the announced LAN port";
    EXPECT_EQ(client.found[0].deviceId, "D1") << "the device id";
    EXPECT_EQ(client.found[0].ip, "127.0.0.1") << "the sender's address";
    EXPECT_TRUE(server.Logged("[LANDiscovery] Reponse a 127.0.0.1")) << "the server logs its answer";
}

TEST_F(LANDiscoveryLoopback, AFilteredBrowseIgnoresAReplyNamingAnotherCode)
{
    // A device that answers every request with its own code, whatever was asked:
    // without the filter, the first such answer would capture the tablet.
    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.2", &local.sin_addr);
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << "the careless device binds";
    std::atomic<bool> done { false };
    std::thread careless([&] {
        char buffer[256];
        while (!done) {
            pollfd wait { fd, POLLIN, 0 };
            // The wait is limited to 10 ms so that the thread looks at `done` again even when no
            // request comes in. A plain blocking receive could keep `join` below waiting for ever.
            if (poll(&wait, 1, 10) <= 0) {
                continue;
            }
            sockaddr_in from {};
            // `recvfrom` reads this as the room available and overwrites it with the real size of
            // the sender's address, so it must be set again for each datagram. The reply then
            // passes that size on.
            socklen_t length = sizeof from;
            if (recvfrom(fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length) > 0) {
                const std::string reply = "VORDI_SERVER_V2|K8|Careless|7777|D2";
                sendto(fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), length);
            }
        }
    });
    Node wanted(port, "127.0.0.1");
    wanted.Serve("K7", "Wanted", 7790, "D1");
    Node client(port);
    // Both devices are asked, so the K8 answer reaches the client as well, and it is the client
    // that must turn it down.
    client.discovery->fixedTargets = { "127.0.0.2", "127.0.0.1" };
    client.discovery->StartBrowsing("K7");

    // The result is kept instead of asserted here. A failed ASSERT would leave the test with the
    // thread still joinable, and destroying such a `std::thread` ends the whole program.
    bool found = StepUntilFound(client, [&] { return !client.found.empty(); });
    Settle(client);
    // The order is fixed: the flag lets the loop end, `join` waits until it has, and only then is
    // the socket closed, so the thread never uses a closed descriptor.
    done = true;
    careless.join();
    close(fd);
    ASSERT_TRUE(found) << "the wanted headset is found";
    ASSERT_EQ(client.found.size(), 1u) << "only the headset with the filter's code is reported";
    EXPECT_EQ(client.found[0].name, "Wanted") << "the one that answered with code K7";
}

TEST_F(LANDiscoveryLoopback, TheSameCodeFromTwoAddressesIsReportedOnceUntilReset)
{
    Node first(port, "127.0.0.1");
    first.Serve("K7", "First", 7790, "D1");
    // The two servers can hold the same port because they bind different loopback addresses.
    // Everything else about them differs except the code, so the code alone must make them one
    // headset.
    Node second(port, "127.0.0.2");
    second.Serve("K7", "Second", 7791, "D2");
    Node client(port);
    client.discovery->fixedTargets = { "127.0.0.1", "127.0.0.2" };
    client.discovery->StartBrowsing("");

    ASSERT_TRUE(StepUntilFound(client, [&] { return !client.found.empty(); })) << "a headset is found";
    Settle(client);
    EXPECT_EQ(client.found.size(), 1u) << "two answers with one code make one report";
    // A single report would also be seen if only one server had answered. This check makes sure
    // that a second answer with K7 really was sent and then held back.
    ASSERT_TRUE(second.Logged("[LANDiscovery] Reponse a ") && first.Logged("[LANDiscovery] Reponse a "))
        << "both servers answered";

    // Browsing is not restarted: its regular requests go on, and the next answer counts as new.
    // `found` is not cleared by the reset, so the new report brings it to 2.
    client.discovery->ResetResults();
    ASSERT_TRUE(StepUntilFound(client, [&] { return client.found.size() == 2; })) << "after a reset it is reported again";
    Settle(client);
    EXPECT_EQ(client.found.size(), 2u) << "and once only";
}

TEST_F(LANDiscoveryLoopback, RequestsGoAtOnceThenEachInterval)
{
    Node server(port);
    server.Serve("K7", "Atelier", 7790, "D1");
    Node client(port);
    client.discovery->fixedTargets = { "127.0.0.1" };
    client.discovery->StartBrowsing("");
    // The answers the server has logged, once `expected` are in or a bound has passed.
    auto answers = [&](long expected) {
        long count = 0;
        // The answers are logged from the server's socket thread, so the log is read again every 5
        // ms, for about a second at most. Once `expected` is reached it returns at once with the
        // count so far, which may also be higher.
        for (int i = 0; i < 200; ++i) {
            auto lines = server.driver.world.GetLog().CapturedLines();
            count = std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("[LANDiscovery] Reponse a ") != std::string::npos; });
            if (count >= expected) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return count;
    };
    EXPECT_EQ(answers(1), 1) << "StartBrowsing sends a first request at once";
    client.driver.Step();
    EXPECT_EQ(answers(2), 2) << "the first frame sends the second";
    // StepSeconds moves the world's time on, so the interval is tested without waiting for it. The
    // steps of 0.9 and then 0.2 seconds fall on either side of it, for a total of 1.1.
    client.driver.StepSeconds(0.9f);
    // Two answers are already logged, so the next call returns without waiting. This real pause
    // gives a request sent too early the time to be answered and show up as a third.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(answers(2), 2) << "nothing more within the interval";
    client.driver.StepSeconds(0.2f);
    EXPECT_EQ(answers(3), 3) << "one more once the interval has passed";
}

TEST_F(LANDiscoveryLoopback, FailuresAreLoggedAndStopTheComponent)
{
    Node holder(port);
    holder.Serve("K7", "Holder", 7790, "D1");
    // Same address and same port as `holder`, unlike the servers on two loopback addresses above,
    // so this bind has to fail. `holder` must stay alive until then to keep the port taken.
    Node second(port);
    second.Serve("K8", "Second", 7791, "D2");
    EXPECT_FALSE(second.discovery->IsListening()) << "a taken port leaves the second server stopped";
    EXPECT_TRUE(second.Logged("[LANDiscovery] StartListening KO : ")) << "the bind failure is logged";

    Node client(port);
    // A target that cannot be read as an address makes the send fail without any change to the
    // machine's network. As it is the only one, the whole request fails.
    client.discovery->fixedTargets = { "not-an-address" };
    client.discovery->StartBrowsing("");
    EXPECT_TRUE(client.Logged("[LANDiscovery] Broadcast KO : ")) << "no request could go out";
    EXPECT_TRUE(client.discovery->broadcastTargets.empty()) << "the targets are dropped so the next request rebuilds them";
}

TEST_F(LANDiscoveryLoopback, StopEndsTheSocketThreadAndFreesThePort)
{
    Node server(port);
    for (int i = 0; i < 20; ++i) {
        // No Stop is called between rounds, so StartListening has to end the previous socket and
        // thread itself. If it kept the old socket, the second round would fail to bind just as a
        // second server on a taken port does.
        server.Serve("K7", "Atelier", 7790, "D1");
        ASSERT_TRUE(server.discovery->IsListening()) << "a restart binds the port the last stop freed, round " << i;
    }
    // `server` is still alive here, so the port must be freed by Stop itself and not by the
    // destruction of the component.
    server.discovery->Stop();
    Node other(port);
    other.Serve("K8", "Other", 7791, "D2");
    EXPECT_TRUE(other.discovery->IsListening()) << "the port is free once the server stops";
}
