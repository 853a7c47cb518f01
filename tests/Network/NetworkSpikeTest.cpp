// The dual network diagnostic across processes on 127.0.0.1: a dual host,
// a LAN client and a relay client through vordi-relay, each its own program.

#include "ChildProcess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace relaytest;

namespace {

// Each test starts its own vordi-relay along with the fixture, even the LAN test, whose host is
// simply not told about it.
class NetworkSpike : public ::testing::Test {
protected:
    // A dual host; with `withRelay` it reaches vordi-relay and writes its join code.
    std::unique_ptr<ChildProcess> Host(bool withRelay)
    {
        // Port 0 asks the system for a free port, so parallel runs do not collide. The real number
        // is read back from the host's output.
        std::vector<std::string> args { "--role", "HostDual", "--lan-bind", "127.0.0.1", "--lan-port", "0" };
        if (withRelay) {
            args.insert(args.end(), { "--relay", RelayAddress(), "--join-code-file", codeFile.string() });
        }
        return std::make_unique<ChildProcess>("vordi-network-spike", args);
    }

    std::string RelayAddress() { return "127.0.0.1:" + std::to_string(relayPort); }

    std::string ReadCode()
    {
        // If the file is missing or empty the extraction leaves this string empty, which the
        // caller has to check for.
        std::string code;
        std::ifstream(codeFile) >> code;
        return code;
    }

    // This must stay above relayPort: members are initialised in the order they are declared, and
    // the port is read from this process's output.
    ChildProcess relay { "vordi-relay", { "--port", "0" } };
    uint16_t relayPort = PortAtEnd(relay.WaitFor("listening on 127.0.0.1:"));
    // The process id and the test name keep two runs, or two tests, from reading each other's
    // code.
    std::filesystem::path codeFile = std::filesystem::temp_directory_path()
        / ("vordi-spike-code-" + std::to_string(::getpid()) + "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

}

TEST_F(NetworkSpike, ALanClientGetsTheHostsAcknowledgementOfItsFirstPing)
{
    auto host = Host(false);
    const uint16_t lanPort = PortAtEnd(host->WaitFor("LAN host demarre sur 127.0.0.1:"));
    ASSERT_NE(lanPort, 0) << "the host says where its LAN channel listens";
    // This host was given no relay, so its relay channel has to fail while the LAN channel goes on
    // to serve the client below.
    EXPECT_NE(host->WaitFor("Relay host KO (le LAN doit rester up) : "), "") << "without a relay the relay channel fails";
    ChildProcess client("vordi-network-spike", { "--role", "ClientLan", "--lan-ip", "127.0.0.1", "--lan-port", std::to_string(lanPort) });
    EXPECT_NE(client.WaitFor("ack(LAN) <- ping#1"), "") << "the LAN client logs the host's answer: " << client.Output();
}

TEST_F(NetworkSpike, ARelayClientGetsTheAcknowledgementThroughTheRelay)
{
    ASSERT_NE(relayPort, 0) << "vordi-relay prints its port";
    auto host = Host(true);
    // The code file is read only after this line has appeared; before it, the file may not be
    // there yet.
    ASSERT_NE(host->WaitFor("Relay host demarre."), "") << "the host's relay channel starts: " << host->Output();
    const std::string code = ReadCode();
    ASSERT_FALSE(code.empty()) << "the host hands its join code over";
    ChildProcess client("vordi-network-spike", { "--role", "ClientRelay", "--relay", RelayAddress(), "--join-code", code });
    EXPECT_NE(client.WaitFor("ack(RELAY) <- ping#1"), "") << "the relay client logs the host's answer: " << client.Output();
    // The result is ignored on purpose. The wait gives the host up to two seconds to print a
    // status block, so that the search below covers it too.
    host->WaitFor("== DualNetworkManagerSpike", std::chrono::seconds(2));
    EXPECT_EQ(host->Output().find(code), std::string::npos) << "the join code is in no log line or status of the host";
    std::filesystem::remove(codeFile);
}

TEST_F(NetworkSpike, AWrongJoinCodeIsAClientFailure)
{
    ASSERT_NE(relayPort, 0) << "vordi-relay prints its port";
    ChildProcess client("vordi-network-spike", { "--role", "ClientRelay", "--relay", RelayAddress(), "--join-code", "WRONG1" });
    EXPECT_NE(client.WaitFor("Client KO : "), "") << "a code the relay does not know fails the client";
    // A failed client must not go on to its ping loop, so the fragment is searched without a
    // number and would match any ping.
    EXPECT_EQ(client.Output().find("ping#"), std::string::npos) << "a failed client sends no ping";
}
