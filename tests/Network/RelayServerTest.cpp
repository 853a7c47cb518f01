// A headset and a tablet in this process meeting through vordi-relay, a
// separate process on 127.0.0.1: allocation, join code, forwarding both ways.

#include "ChildProcess.h"
#include "RelayWorlds.h"

#include "AppManagement/AppManager.h"
#include "Network/RemoteRelayService.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace relaytest;

namespace {

// GoogleTest builds a new fixture for each test, so one test's allocations and codes never reach
// another. The devices are locals of the test body and go away before the relay process they talk
// to.
class RelayServer : public ::testing::Test {
protected:
    std::unique_ptr<Device> Make(const std::string& productName)
    {
        // Without a hub the Device constructor skips UseHub, which leaves the transport on real
        // sockets.
        auto d = std::make_unique<Device>(nullptr);
        d->driver.world.CreateObject("AppManager").AddComponent<AppManager>();
        d->relay->productName = productName;
        d->relay->hostDualTransport = false;
        d->relay->relayService = std::make_shared<RemoteRelayService>("127.0.0.1", relayPort);
        // The callback keeps a plain pointer, since the unique_ptr itself is returned to the
        // caller. The pointer stays good because the Device owns the world the relay lives in.
        d->relay->getErrorOnClientConnection.Add([d = d.get()](std::string message) { d->errors.push_back(message); });
        return d;
    }

    // Steps on the wall clock too, for the real sockets; the bound keeps a broken run from hanging.
    static bool StepUntilWithin(const std::vector<Device*>& devices, const std::function<bool()>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            for (Device* d : devices) {
                d->driver.Step();
            }
            // The condition is tested after each device has had its frame, so one that already
            // holds still costs a round.
            if (done()) {
                return true;
            }
            // Gives the relay process and the sockets real time between frames; without the pause
            // the frames would run far ahead of the datagrams.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    // Must stay declared before relayPort, whose initialiser reads this process's output for the
    // port it ended up on.
    ChildProcess relay { "vordi-relay", { "--port", "0" } };
    uint16_t relayPort = PortAtEnd(relay.WaitFor("listening on 127.0.0.1:"));
};

}

TEST_F(RelayServer, AClientJoinsAHostByCodeAndTheirMessagesCrossTheRelay)
{
    ASSERT_NE(relayPort, 0) << "vordi-relay prints the port it listens on";
    auto host = Make("VordiMR");
    host->driver.StepSeconds(2.1f);
    ASSERT_TRUE(host->relay->isInitDone) << "the host got an allocation and started";
    const std::string code = host->relay->joinCode;

    auto client = Make("Vordi");
    int established = 0, resets = 0, answers = 0;
    client->relay->getOnClientConnectionEstablished.Add([&] { ++established; });
    // The host answers from inside its own receive handler, so a single answer at the client
    // proves both directions.
    host->relay->receiveResetPosition.Add([&] {
        ++resets;
        host->relay->SendMessageToPlayers(NetworkSyncData::AddMessageType(NetworkSyncData::MessageType::DRIVERVIEW, {}));
    });
    client->relay->receiveDriverView.Add([&] { ++answers; });
    client->driver.Step();
    client->relay->codeToJoin = code;
    client->relay->LaunchClientConnection();
    ASSERT_TRUE(StepUntilWithin({ host.get(), client.get() }, [&] { return established == 1; }))
        << "the client connects through the relay";

    client->relay->SendMessageToServer(NetworkSyncData::AddMessageType(NetworkSyncData::MessageType::RESETPOS, {}));
    ASSERT_TRUE(StepUntilWithin({ host.get(), client.get() }, [&] { return answers == 1; })) << "the host answers through the relay";
    EXPECT_EQ(resets, 1) << "the host got the client's message once";
    for (Device* d : { host.get(), client.get() }) {
        for (const auto& line : d->driver.world.GetLog().CapturedLines()) {
            EXPECT_EQ(line.find(code), std::string::npos) << "no log line holds the join code: " << line;
        }
    }
}

TEST_F(RelayServer, AWrongJoinCodeIsAnErrorThatNamesNoCode)
{
    ASSERT_NE(relayPort, 0) << "vordi-relay prints the port it listens on";
    auto client = Make("Vordi");
    client->driver.Step();
    client->relay->codeToJoin = "ZZZZZZ";
    client->relay->LaunchClientConnection();
    // Frames are stepped here without the wall-clock loop, so the failure has to surface within
    // two of them.
    client->driver.Step(2);
    EXPECT_TRUE(client->Logged("[NetworkRelay] ClientConnectRoutineAsync failed: join code not found")) << "the failure is logged";
    // Comparing the whole list also catches a second report of the same failure.
    EXPECT_EQ(client->errors, std::vector<std::string> { "join code not found" }) << "the error event carries the reason";
    EXPECT_TRUE(client->relay->relayError) << "the relay latch is set";
    EXPECT_FALSE(client->Logged("ZZZZZZ")) << "the code is not logged";
}
