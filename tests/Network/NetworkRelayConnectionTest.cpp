// NetworkRelay's connection life: the role from the product name, the
// transport it picks, its two error latches, the host and client routines
// over the in-memory hub and the in-process relay service, and its restarts
// (R key, background, transport failure), all on the stepped clock.

#include "RelayWorlds.h"
#include "UdpPort.h"

#include "AppManagement/AppManager.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace relaytest;
using Mode = NetworkRelay::NetworkMode;

namespace {

// Hosts, squatters and LAN clients share this one port. The discovery test spells it out as 7777
// in the log line it expects, so changing the number here means changing that text too.
constexpr uint16_t LanPort = 7777;

// GoogleTest builds a new fixture for each test, so a port held or a code allocated in one test
// does not exist in the next. Devices of the same test meet because they get the same hub and the
// same relay service.
class RelayConnection : public ::testing::Test {
protected:
    // A device that starts its relay at its first frame, as in a scene.
    std::unique_ptr<Device> Make(const std::string& productName)
    {
        // The fields below are filled in before the caller steps the first frame. A value set
        // after that frame comes too late for whatever the start reads, which is why tests finish
        // their setup before stepping.
        auto d = std::make_unique<Device>(hub);
        d->driver.world.CreateObject("AppManager").AddComponent<AppManager>();
        d->relay->productName = productName;
        d->relay->relayService = service;
        d->relay->lanBindAddress = "127.0.0.1";
        d->relay->lanPort = LanPort;
        // The init capture stores the raw Device pointer under the same name. Returning the
        // unique_ptr moves only the handle, so the pointer stays good for as long as the caller
        // keeps the device.
        d->relay->getErrorOnClientConnection.Add([d = d.get()](std::string message) { d->errors.push_back(message); });
        return d;
    }

    // A host past its 2-second start delay.
    std::unique_ptr<Device> StartedHost(bool dual)
    {
        // The dual switch and the code counter are in place before the clock moves, so the first
        // start already uses the requested channels and its own join code is counted in
        // relayCodes.
        auto host = Make("VordiMR");
        host->relay->hostDualTransport = dual;
        host->relay->receiveRelayCode.Add([h = host.get()](std::string) { ++h->relayCodes; });
        // One tenth of a second past the delay, so the start has run whichever frame crosses the
        // 2-second mark.
        host->driver.StepSeconds(2.1f);
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. A test
        // that expects the start to fail cannot use this helper and steps the 2.1 seconds itself.
        EXPECT_TRUE(host->relay->isInitDone) << "the host has started 2 seconds after its first frame";
        return host;
    }

    // A LAN-mode device whose discovery stays on loopback at `discoveryPort`.
    std::unique_ptr<Device> MakeLan(const std::string& productName)
    {
        auto d = Make(productName);
        d->relay->networkMode = Mode::LAN;
        // With the automatic choice on, a client that has no target goes through the relay
        // whatever networkMode says, and would not browse at all.
        d->relay->clientAutoTransport = false;
        d->relay->lanDiscoveryPort = discoveryPort;
        auto& discovery = d->driver.world.CreateObject("LANDiscovery").AddComponent<LANDiscovery>();
        discovery.bindAddress = "127.0.0.1";
        discovery.fixedTargets = { "127.0.0.1" };
        d->relay->lanDiscovery = &discovery;
        return d;
    }

    // Picked once per fixture, so the host and the client that MakeLan builds in one test use the
    // same discovery port.
    int discoveryPort = FreeUdpPort();
    // Fixture members outlive the locals of a test body, so the hub and the service are still
    // there while the devices shut down.
    std::shared_ptr<engine::NetHub> hub = engine::NetHub::Create();
    std::shared_ptr<InProcessRelayService> service = std::make_shared<InProcessRelayService>();
};

}

TEST(RelayRole, OnlyTheTwoExactHeadsetNamesMakeAHost)
{
    // The name is compared as it stands, with no trimming and no case folding: one trailing space
    // or a lower-case suffix turns a headset into a client.
    const std::pair<const char*, bool> rows[] = {
        { "VordiMR", true },
        { "VordiMR SubA", true },
        { "vordimr", false },
        { "VordiMR ", false },
        { "VordiMR SubA ", false },
        { "VordiMR suba", false },
        { "Vordi", false },
        { "", false },
    };
    for (const auto& [name, host] : rows) {
        EXPECT_EQ(NetworkRelay::IsHostProductName(name), host) << "'" << name << "' makes a " << (host ? "host" : "client");
    }
}

TEST(RelayRole, TheTransportAndTheLatchFollowTheRoleAndTheTarget)
{
    // The first four fields are the inputs of the decision and the last is the answer. The latch
    // checks reuse that answer, since the latch to set is the one of the mode in effect, not of
    // the configured mode.
    struct Row {
        bool host;
        bool clientAuto;
        Mode configured;
        bool lanTarget;
        Mode effective;
    };
    const Row rows[] = {
        { false, true, Mode::LAN, false, Mode::Relay }, // an automatic client without target goes through the relay
        { false, true, Mode::Relay, true, Mode::LAN }, // a chosen target wins over the configured mode
        { false, false, Mode::LAN, false, Mode::LAN }, // without the automatic choice the configured mode holds
        { false, false, Mode::Relay, true, Mode::Relay },
        { true, true, Mode::Relay, true, Mode::Relay }, // a host always keeps the configured mode
        { true, true, Mode::LAN, false, Mode::LAN },
    };
    for (const auto& row : rows) {
        // A new world for each row, so a latch set by the row before cannot satisfy this one. No
        // frame is stepped, which leaves the hand-set role and target as they are.
        engine::TestDriver driver;
        auto& relay = driver.world.CreateObject("NetworkRelay").AddComponent<NetworkRelay>();
        relay.isHost = row.host;
        relay.clientAutoTransport = row.clientAuto;
        relay.networkMode = row.configured;
        relay.hasLanTarget = row.lanTarget;
        SCOPED_TRACE(std::string(row.host ? "host" : "client") + (row.clientAuto ? " auto" : "") + (row.lanTarget ? " target" : ""));
        EXPECT_EQ(relay.EffectiveMode(), row.effective) << "the effective mode follows the role, the switch and the target";
        // One write, then both latches are read. For the first row the effective mode is Relay
        // although LAN is configured, so relayError must be true and lanError must stay false.
        relay.SetConnectionError(true);
        EXPECT_EQ(relay.lanError, row.effective == Mode::LAN) << "the LAN latch is the current one in LAN mode";
        EXPECT_EQ(relay.relayError, row.effective == Mode::Relay) << "the relay latch is the current one in relay mode";
        EXPECT_TRUE(relay.ConnectionError()) << "the current latch reads back";
    }
}

TEST_F(RelayConnection, AClientWithoutAJoinCodeOnlyWarns)
{
    auto client = Make("Vordi");
    client->driver.Step();
    client->relay->LaunchClientConnection();
    // Three frames let the launched routine run on before the test checks that nothing came of it;
    // checking at once would pass even if an error arrived a frame later.
    client->driver.Step(3);
    EXPECT_TRUE(client->Logged("[Relay] No join code provided.")) << "a join code of n/a gives the warning";
    EXPECT_TRUE(client->errors.empty()) << "no error event";
    EXPECT_FALSE(client->relay->ConnectionError()) << "no latch";
    EXPECT_FALSE(client->manager->IsListening()) << "nothing was started";
}

TEST_F(RelayConnection, AClientJoinsARelayHostByCodeAndTheCodeIsNeverLogged)
{
    auto host = StartedHost(false);
    const std::string code = host->relay->joinCode;
    ASSERT_NE(code, "n/a") << "the host got a join code";
    auto client = Make("Vordi");
    int established = 0;
    client->relay->getOnClientConnectionEstablished.Add([&] { ++established; });
    client->driver.Step();
    client->relay->codeToJoin = code;
    client->relay->LaunchClientConnection();
    // Both worlds have to be stepped, since the client's request gets nowhere unless the host's
    // frames run as well.
    ASSERT_TRUE(StepUntil({ host.get(), client.get() }, [&] { return established == 1; })) << "the client connects through the relay";
    // The host counts itself as client 0, so the first client to join gets 1.
    EXPECT_EQ(client->manager->LocalClientId(), 1u) << "the relay client is the host's client 1";
    // Both logs are searched: the host's, which obtained the code, and the client's, which was
    // given it.
    for (Device* d : { host.get(), client.get() }) {
        for (const auto& line : d->driver.world.GetLog().CapturedLines()) {
            EXPECT_EQ(line.find(code), std::string::npos) << "no log line holds the join code: " << line;
        }
    }
}

TEST_F(RelayConnection, ADualHostWhoseRelayFailsStillServesLan)
{
    // Set before the host is made, because the allocation is asked for during the seconds that
    // StartedHost steps through.
    service->failAllocation = true;
    // StartedHost also expects isInitDone, so this call already checks that one working channel
    // out of two is enough for the host to count as ready.
    auto host = StartedHost(true);
    EXPECT_TRUE(host->relay->relayError) << "the relay latch is set";
    EXPECT_FALSE(host->relay->lanError) << "the LAN channel is up";
    EXPECT_EQ(host->relay->joinCode, "n/a") << "the join code keeps its value";
    EXPECT_EQ(host->errors.size(), 1u) << "the relay failure is reported once";
    EXPECT_TRUE(host->Logged("[NetworkRelay] Canal Relay KO, le LAN reste actif : ")) << "the failure is logged";

    auto client = Make("Vordi");
    client->driver.Step();
    // The target alone moves this automatic client to LAN; its networkMode is left untouched.
    client->relay->SetLanTarget("127.0.0.1", LanPort);
    client->relay->LaunchClientConnection();
    std::vector<uint64_t> joined;
    // Added after the launch but before another frame is stepped, so the client's arrival cannot
    // go by unrecorded.
    host->relay->receiveNewConnection.Add([&](uint64_t id) { joined.push_back(id); });
    ASSERT_TRUE(StepUntil({ host.get(), client.get() }, [&] { return client->manager->IsConnectedClient(); }))
        << "a LAN client still connects";
    EXPECT_EQ(joined, std::vector<uint64_t> { 1 }) << "the host reports the LAN client, not its own client 0";
}

TEST_F(RelayConnection, AHostOnATakenPortSetsItsLatchAndIsNotReady)
{
    // The squatter is on the same hub as the host, which is what makes the two compete for the
    // port. It lives until the test ends, so a later restart would find the port taken as well.
    Device squatter { hub };
    squatter.transport->SetConnectionData("127.0.0.1", LanPort);
    ASSERT_TRUE(squatter.manager->StartHost()) << "something else holds the port";
    auto host = Make("VordiMR");
    // With a single LAN channel there is no second one to fall back on, so its failure leaves the
    // host with nothing listening.
    host->relay->hostDualTransport = false;
    host->relay->networkMode = Mode::LAN;
    host->driver.StepSeconds(2.1f);
    EXPECT_TRUE(host->relay->lanError) << "the failed start sets the LAN latch";
    EXPECT_FALSE(host->relay->isInitDone) << "nothing listens, so the host is not ready";
    EXPECT_EQ(host->errors.size(), 1u) << "the failure is reported";
    EXPECT_TRUE(host->Logged("[NetworkRelay] HostConnectRoutineAsync failed: ")) << "the failure is logged";

    host->driver.PressKey(engine::Key::R);
    host->driver.Step(3);
    // The port is still held, so a restart would fail again and bring the count to 2. Staying at 1
    // shows that the key was ignored.
    EXPECT_EQ(host->errors.size(), 1u) << "the R key does not restart a host whose latch is set";
}

TEST_F(RelayConnection, ADualHostWithBothChannelsDownIsNotReady)
{
    Device squatter { hub };
    squatter.transport->SetConnectionData("127.0.0.1", LanPort);
    ASSERT_TRUE(squatter.manager->StartHost()) << "something else holds the LAN port";
    service->failAllocation = true;
    auto host = Make("VordiMR");
    // hostDualTransport is left at its default here, and the two latches expected below show that
    // both channels were tried.
    host->driver.StepSeconds(2.1f);
    EXPECT_TRUE(host->relay->lanError && host->relay->relayError) << "both latches are set";
    EXPECT_FALSE(host->relay->isInitDone) << "with nothing listening the host is not ready";
    EXPECT_TRUE(host->Logged("[NetworkRelay] Canal LAN KO : ")) << "the LAN failure is logged";
}

TEST_F(RelayConnection, AShutdownThatHangsDelaysTheRestartByExactly300Frames)
{
    auto host = StartedHost(true);
    // Raised only once the host is up, so that the start is ordinary and just the shutdown of the
    // restart is held back.
    hub->holdCloses = true;
    // The press is the frame the restart begins in.
    host->driver.PressKey(engine::Key::R);
    ASSERT_TRUE(host->Logged("[NetworkRelay] R key pressed. Restarting host.")) << "the R key restarts the host";
    // The frames are counted after the press: 299 here must still find the restart waiting, and
    // the single step below makes 300. A limit that is one frame off in either direction fails one
    // of the two checks.
    host->driver.Step(299);
    EXPECT_FALSE(host->Logged("apres 300 frames")) << "the restart still waits after 299 frames";
    host->driver.Step();
    EXPECT_TRUE(host->Logged("[NetworkRelay] Arret toujours en cours apres 300 frames, on redemarre quand meme."))
        << "the 300th frame gives up waiting";
}

TEST_F(RelayConnection, ARestartStartedLaterSupersedesTheOneBefore)
{
    auto host = StartedHost(true);
    // The first start has already published a code, so the test compares against this count and
    // not against zero.
    const int before = host->relayCodes;
    host->relay->HostConnectRoutine();
    // No frame runs between the two calls, so both restarts are pending together. If the first one
    // carried on as well, it would publish a code of its own and the count would rise by 2.
    host->relay->HostConnectRoutine();
    host->driver.Step(5);
    EXPECT_EQ(host->relayCodes, before + 1) << "only the latest restart publishes a new join code";
    EXPECT_TRUE(host->relay->isInitDone && host->manager->IsListening() && host->relay->_lanNm->IsListening())
        << "both channels run again";
}

TEST_F(RelayConnection, PauseStopsTheChannelsAndResumeRestartsThemWithLatchesCleared)
{
    auto host = StartedHost(true);
    host->relay->OnApplicationPause(true);
    host->driver.Step(3);
    // In dual mode the device has two network managers, its own and _lanNm, and both must be down.
    EXPECT_FALSE(host->manager->IsListening() || host->relay->_lanNm->IsListening()) << "the background stops both channels";
    // Set by hand, since nothing has failed in this test and the resume would otherwise have no
    // latch to clear.
    host->relay->relayError = true;
    // Resuming restarts the host despite the latch, unlike the R key, which leaves a latched host
    // alone.
    host->relay->OnApplicationPause(false);
    host->driver.Step(3);
    EXPECT_FALSE(host->relay->relayError) << "coming back clears the latches";
    EXPECT_TRUE(host->manager->IsListening() && host->relay->_lanNm->IsListening()) << "both channels run again";
}

TEST_F(RelayConnection, AClientsTransportFailureIsALostConnectionNeverAHost)
{
    auto host = StartedHost(false);
    host->relay->networkMode = Mode::LAN;
    // The host came up with the default mode, so it has to go through its start routine again
    // before it listens on the LAN port that the client will aim at.
    host->relay->HostConnectRoutine();
    host->driver.Step(3);
    auto client = Make("Vordi");
    int lost = 0, codes = 0;
    client->relay->getOnClientDisconnected.Add([&] { ++lost; });
    // Counts codes on the client's side. If the failure were handled with the host's restart, the
    // client could publish a join code and this would no longer be 0.
    client->relay->receiveRelayCode.Add([&](std::string) { ++codes; });
    client->driver.Step();
    client->relay->SetLanTarget("127.0.0.1", LanPort);
    client->relay->LaunchClientConnection();
    ASSERT_TRUE(StepUntil({ host.get(), client.get() }, [&] { return client->manager->IsConnectedClient(); })) << "the client connects";

    // The break comes from the hub, not from a disconnect that the client or the host asked for,
    // so the client learns of it through its transport.
    hub->BreakClientsOf("127.0.0.1", LanPort);
    StepAll({ host.get(), client.get() }, 5);
    // Exactly one, so the transport failure and the end of the connection are not reported as two
    // losses.
    EXPECT_EQ(lost, 1) << "the failure reaches the client as a lost connection";
    EXPECT_FALSE(client->manager->IsServer()) << "the client never starts hosting";
    EXPECT_EQ(codes, 0) << "the client never asks for an allocation";
}

TEST_F(RelayConnection, AnAutomaticLanBrowseThatNobodyAnswersFailsAfterEightSeconds)
{
    auto client = MakeLan("Vordi");
    client->driver.Step();
    client->relay->LaunchClientConnection();
    ASSERT_TRUE(client->relay->lanDiscovery->IsBrowsing()) << "a LAN client without target browses first";
    // 7.9 seconds and then 0.2 more put the two checks on either side of the 8-second limit, at
    // 7.9 and 8.1.
    client->driver.StepSeconds(7.9f);
    EXPECT_TRUE(client->errors.empty()) << "no error within the 8 seconds";
    client->driver.StepSeconds(0.2f);
    // Comparing the whole list also checks that the error is raised once and that no other message
    // comes with it.
    EXPECT_EQ(client->errors, std::vector<std::string> { "Aucun casque trouve sur le reseau local." }) << "the error once they are past";
    EXPECT_FALSE(client->relay->lanDiscovery->IsBrowsing()) << "the browse is stopped";
    EXPECT_FALSE(client->manager->IsClient()) << "no connection is tried";
}

TEST_F(RelayConnection, AFoundHeadsetIsJoinedOnTheNextFrameAtItsAnnouncedAddress)
{
    auto host = MakeLan("VordiMR");
    host->driver.StepSeconds(2.1f);
    ASSERT_TRUE(host->relay->lanDiscovery->IsListening()) << "the host answers discovery once it has started";
    auto client = MakeLan("Vordi");
    int found = 0;
    client->relay->receiveLanServer.Add([&](LANDiscovery::DiscoveredServer) { ++found; });
    client->driver.Step();
    client->relay->LaunchClientConnection();

    const char* connecting = "[NetworkRelay] Connexion LAN directe vers 127.0.0.1:7777";
    bool answered = false;
    // The reply needs real time to arrive, which stepping the clock does not provide, so each
    // round sleeps 2 ms before its frame. The loop stops in the very frame of the find, and at the
    // latest after 300 rounds, or at least 600 ms.
    for (int i = 0; i < 300 && !answered; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        StepAll({ host.get(), client.get() }, 1);
        answered = found > 0;
    }
    ASSERT_TRUE(answered) << "the host's reply reaches the browsing client";
    // This holds only because no frame has run since the find. Another step before this check
    // would let the connection begin.
    EXPECT_FALSE(client->Logged(connecting)) << "the frame of the find does not connect yet";
    EXPECT_FALSE(client->relay->lanDiscovery->IsBrowsing()) << "the find ends the browse";
    StepAll({ host.get(), client.get() }, 1);
    EXPECT_TRUE(client->Logged(connecting)) << "the next frame connects to the reply's address and port";
    EXPECT_TRUE(StepUntil({ host.get(), client.get() }, [&] { return client->manager->IsConnectedClient(); })) << "and the client joins";
    EXPECT_TRUE(client->errors.empty()) << "no error is raised";
}
