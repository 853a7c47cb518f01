// A headset and a tablet in this process meeting through vordi-relay, a
// separate process on 127.0.0.1: allocation, join code, forwarding both ways.

#include "RelayWorlds.h"

#include "AppManagement/AppManager.h"
#include "Network/RemoteRelayService.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

using namespace relaytest;

namespace {

// vordi-relay as a child process on a port it picks.
class RelayProcess {
public:
    RelayProcess()
    {
        int out[2];
        if (pipe(out) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            const std::string binary = std::string(VORDI_BINARY_DIR) + "/vordi-relay";
            execl(binary.c_str(), binary.c_str(), "--port", "0", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        std::string line;
        pollfd fd { out[0], POLLIN, 0 };
        char c = 0;
        while (line.find('\n') == std::string::npos && poll(&fd, 1, 5000) > 0 && read(out[0], &c, 1) == 1) {
            line += c;
        }
        close(out[0]);
        const std::string prefix = "listening on 127.0.0.1:";
        if (line.rfind(prefix, 0) == 0) {
            port = static_cast<uint16_t>(std::stoi(line.substr(prefix.size())));
        }
    }
    ~RelayProcess()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    uint16_t port { 0 };

private:
    pid_t pid_ { -1 };
};

class RelayServer : public ::testing::Test {
protected:
    std::unique_ptr<Device> Make(const std::string& productName)
    {
        auto d = std::make_unique<Device>(nullptr);
        d->driver.world.CreateObject("AppManager").AddComponent<AppManager>();
        d->relay->productName = productName;
        d->relay->hostDualTransport = false;
        d->relay->relayService = std::make_shared<RemoteRelayService>("127.0.0.1", relay.port);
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
            if (done()) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    RelayProcess relay;
};

}

TEST_F(RelayServer, AClientJoinsAHostByCodeAndTheirMessagesCrossTheRelay)
{
    ASSERT_NE(relay.port, 0) << "vordi-relay prints the port it listens on";
    auto host = Make("VordiMR");
    host->driver.StepSeconds(2.1f);
    ASSERT_TRUE(host->relay->isInitDone) << "the host got an allocation and started";
    const std::string code = host->relay->joinCode;

    auto client = Make("Vordi");
    int established = 0, resets = 0, answers = 0;
    client->relay->getOnClientConnectionEstablished.Add([&] { ++established; });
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
    ASSERT_NE(relay.port, 0) << "vordi-relay prints the port it listens on";
    auto client = Make("Vordi");
    client->driver.Step();
    client->relay->codeToJoin = "ZZZZZZ";
    client->relay->LaunchClientConnection();
    client->driver.Step(2);
    EXPECT_TRUE(client->Logged("[NetworkRelay] ClientConnectRoutineAsync failed: join code not found")) << "the failure is logged";
    EXPECT_EQ(client->errors, std::vector<std::string> { "join code not found" }) << "the error event carries the reason";
    EXPECT_TRUE(client->relay->relayError) << "the relay latch is set";
    EXPECT_FALSE(client->Logged("ZZZZZZ")) << "the code is not logged";
}
