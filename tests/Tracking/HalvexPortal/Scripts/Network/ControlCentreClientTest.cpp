/*
 * Checks how the client turns raw message bytes into counters, events and a map of tracked bodies,
 * without a live connection. A test calls Decode, UpdateBodyData or SendWebPOSTData on its own
 * thread, then reads the results back through the client's values, its event handlers or the
 * captured log. The client takes the time from a counter in the fixture, so the age of a body
 * changes only when a test moves that counter.
 */
#include "Tracking/HalvexPortal/Scripts/Network/ControlCentreClient.h"

#include "Tracking/HalvexPortal/Scripts/Tools/LogManager.h"

#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

namespace ND = Orvalis::Network::NetworkData;
using Orvalis::ControlCentreClient;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// A client whose error message a test can set, as a failed start would.
struct TestClient : ControlCentreClient {
    using ControlCentreClient::ControlCentreClient;
    using ControlCentreClient::SetErrorMessage;
};

// Messages are decoded as the reading thread would decode them; the client
// aims at a port where nothing listens and waits an hour between its tries.
struct ControlCentreClientTest : ::testing::Test {
    engine::TestDriver d;
    // The client's clock in milliseconds. It is atomic because the clock function may be called
    // from another thread while a test moves it on.
    std::atomic<int64_t> nowMs { 1'000'000 };
    std::unique_ptr<TestClient> client;

    ControlCentreClientTest()
    {
        // The log root is set before the client is made, so that whatever the client logs from its
        // construction on lands in the test's data folder.
        Orvalis::Log::LogManager::SetRoot(d.DataFolder());
        ControlCentreClient::Options options;
        options.checkInterval = 3600s;
        options.connectTimeout = 100ms;
        // The clock function captures the fixture, so the client must not outlive nowMs.
        client = std::make_unique<TestClient>(1, "127.0.0.1", "test", options,
            [this] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(nowMs.load())); });
    }
    ~ControlCentreClientTest() override
    {
        // The client is destroyed first, while the log root and the clock it uses are still in
        // place.
        client.reset();
        Orvalis::Log::LogManager::SetRoot({});
    }

    // Builds one sample with a head x chosen by the test. The x in the tracker's frame is fixed at
    // 0.7, a different value, so that a test can tell which of the two was mirrored.
    ND::BodyTrackerData Body(int systemId, int sensorId, int bodyId, float headX)
    {
        ND::BodyTrackerData body;
        body.systemId = systemId;
        body.sensorId = sensorId;
        body.bodyData.bodyId = bodyId;
        body.bodyData.Head.X = headX;
        body.headInTrackerRefX = 0.7f;
        return body;
    }
    // Looks the system up in the current map on each call and throws if the id is unknown. An
    // update publishes a new map, so call this again after each one instead of keeping the
    // reference.
    const Orvalis::SystemData& System(int id) { return *client->SystemsTrackersInfo()->at(id); }
};

}

TEST_F(ControlCentreClientTest, CoinsAddUpAndRaiseOneEventEach)
{
    std::vector<std::pair<int, int>> events;
    client->newCoins.Add([&](int coins, int tokens) { events.emplace_back(coins, tokens); });
    client->Decode("CC", ND::BuildMessage(ND::MessageType::Coin, ND::CoinData { 2, 1 }));
    // The same message is sent again on purpose: equal messages are not merged, so the coins go 2
    // + 2 = 4 and the tokens 1 + 1 = 2.
    client->Decode("CC", ND::BuildMessage(ND::MessageType::Coin, ND::CoinData { 2, 1 }));
    EXPECT_EQ(client->currentCoinsValue.load(), 4) << "the coins of both messages add up";
    EXPECT_EQ(client->currentTokensValue.load(), 2) << "the tokens of both messages add up";
    EXPECT_EQ(events, (std::vector<std::pair<int, int>> { { 2, 1 }, { 2, 1 } })) << "one event per message, with its own values";
    EXPECT_EQ(client->GetNbMessages(), 2) << "both messages are counted";
}

TEST_F(ControlCentreClientTest, OptionsStayUntilAcknowledged)
{
    std::pair<int, double> received;
    client->newOption.Add([&](int option, double value) { received = { option, value }; });
    client->Decode("CC", ND::BuildMessage(ND::MessageType::Option, ND::OptionData { .option = 3, .value = 0.5 }));
    EXPECT_EQ(client->currentOption.load(), 3) << "the option id is kept";
    EXPECT_EQ(client->currentOptionValue.load(), 0.5) << "the option value is kept";
    EXPECT_EQ(received, (std::pair<int, double> { 3, 0.5 })) << "the event carries option and value";
    // The option stays readable after its event until this call, so code that polls the value can
    // still find it.
    client->AcknowledgeOption();
    EXPECT_EQ(client->currentOption.load(), 0) << "acknowledging brings the option back to none";
}

TEST_F(ControlCentreClientTest, TheInstallationStatusFillsAtMostFiveProjectors)
{
    struct Case {
        int nbProjectors;
        int filled;
    };
    // The record has room for five projectors, so a count of 7 fills 5 entries, while 0 and 2 fill
    // just that many.
    for (Case c : { Case { 7, 5 }, Case { 0, 0 }, Case { 2, 2 } }) {
        ND::ExteriorConnectionStateData state;
        state.internetState = 1;
        state.isTrackerFreezed = 1;
        state.nbProjectors = c.nbProjectors;
        // All five are switched on whatever the count, so an entry that reads false afterwards was
        // left out because of nbProjectors and not because of its own state.
        state.projector0_PowState = state.projector1_PowState = state.projector2_PowState = state.projector3_PowState = state.projector4_PowState = 1;
        state.projector0_3DState = state.projector4_3DState = 1;
        state.projector0_LampState = 10;
        state.projector4_LampState = 14;
        bool raised = false;
        ControlCentreClient::ProjectorFlags power {}, stereo {};
        ControlCentreClient::ProjectorLamps lamps {};
        // Each flag starts at the opposite of what the record should deliver, so a value the
        // handler did not set fails the check.
        bool internet = false, frozen = false, cb = true;
        int count = -1;
        // The handler refers to variables of this loop pass, so it has to be removed before the
        // pass ends. Otherwise the next Decode would write to variables that are gone.
        auto id = client->newExteriorConnectionState.Add([&](bool i, bool useCB, bool, bool, bool, bool, bool, bool, bool f, int n,
                                                             ControlCentreClient::ProjectorFlags p, ControlCentreClient::ProjectorFlags s,
                                                             ControlCentreClient::ProjectorLamps l) {
            raised = true;
            internet = i;
            cb = useCB;
            frozen = f;
            count = n;
            power = p;
            stereo = s;
            lamps = l;
        });
        client->Decode("CC", ND::BuildMessage(ND::MessageType::ExteriorConnectionState, state));
        client->newExteriorConnectionState.Remove(id);
        ASSERT_TRUE(raised) << c.nbProjectors << " projectors: the event is raised";
        EXPECT_TRUE(internet && frozen && !cb) << c.nbProjectors << " projectors: the flags in record order";
        EXPECT_EQ(count, c.nbProjectors) << "the projector count as received";
        for (int i = 0; i < 5; ++i) {
            // With a count of 2, entries 0 and 1 are true and entries 2 to 4 stay false.
            EXPECT_EQ(power[i], i < c.filled) << c.nbProjectors << " projectors: power entry " << i;
        }
        EXPECT_EQ(stereo[0], c.filled > 0) << c.nbProjectors << " projectors: first 3D entry";
        EXPECT_EQ(stereo[4], c.filled == 5) << c.nbProjectors << " projectors: last 3D entry";
        // The first and last lamps carry different numbers, 10 and 14, so a mix-up of the entries
        // would show.
        EXPECT_EQ(lamps[0], c.filled > 0 ? 10 : 0) << c.nbProjectors << " projectors: first lamp";
        EXPECT_EQ(lamps[4], c.filled == 5 ? 14 : 0) << c.nbProjectors << " projectors: last lamp";
    }
}

TEST_F(ControlCentreClientTest, UnhandledMessagesClearTheErrorAndAreNotCounted)
{
    client->SetErrorMessage("Connection Error : test");
    // The four bytes are the message type 6, lowest byte first, with no record behind it.
    client->Decode("CC", Bytes { 6, 0, 0, 0 });
    EXPECT_EQ(client->GetErrorMessage(), "") << "a StopGame message empties the error message";
    EXPECT_EQ(client->GetNbMessages(), 0) << "a StopGame message is not counted";
}

TEST_F(ControlCentreClientTest, OnlyEventsWithHandlersAreRaisedAndShortRecordsReadAsZero)
{
    int coins = 0;
    std::vector<int> payments;
    client->newCoins.Add([&](int c, int) { coins += c; });
    // No cbPayment handler is registered yet, so this message can only be counted.
    client->Decode("CC", ND::BuildMessage(ND::MessageType::CBPayment, ND::CBPaymentData { 500 }));
    EXPECT_EQ(coins, 0) << "a card payment raises no coin event";
    EXPECT_EQ(client->GetNbMessages(), 1) << "the payment is counted all the same";

    client->cbPayment.Add([&](int value) { payments.push_back(value); });
    // After the type 16 come two bytes of the record, 1 and 0. Copying them as they are would give
    // a payment of 1, so the expected 0 shows that a partial record is dropped whole.
    client->Decode("CC", Bytes { 16, 0, 0, 0, 1, 0 });
    EXPECT_EQ(payments, std::vector<int> { 0 }) << "a payment record shorter than its size reads as zero";
}

TEST_F(ControlCentreClientTest, BodiesAreMirroredReplacedAndPruned)
{
    client->UpdateBodyData(Body(1, 2, 5, 0.3f));
    ASSERT_EQ(System(1).bodies.size(), 1u) << "the first body enters its system";
    const auto& first = *System(1).bodies[0];
    EXPECT_FLOAT_EQ(first.bodyData->head->position.x, -0.3f) << "the head's x is mirrored";
    EXPECT_FLOAT_EQ(first.bodyData->headInTrackerRef.x, 0.7f) << "the head in the tracker's frame is not mirrored";
    EXPECT_EQ(first.sensorId, 2) << "the sensor is kept";
    EXPECT_EQ(first.bodyData->userId, 5) << "the user is the body id";

    // Holds on to the map as it was, to compare it with the one the next update publishes.
    auto before = client->SystemsTrackersInfo();
    nowMs += 100;
    client->UpdateBodyData(Body(1, 2, 5, 0.4f));
    ASSERT_EQ(System(1).bodies.size(), 1u) << "the same body and sensor replace the entry";
    EXPECT_FLOAT_EQ(System(1).bodies[0]->bodyData->head->position.x, -0.4f) << "the newer sample wins";
    EXPECT_FLOAT_EQ(before->at(1)->bodies[0]->bodyData->head->position.x, -0.3f) << "a map once published is never edited";

    // System 2 has the same sensor and body ids as system 1, which shows that bodies are kept
    // apart by system too.
    client->UpdateBodyData(Body(2, 2, 5, 0.1f));
    auto otherSystem = client->SystemsTrackersInfo()->at(2);
    // Sensor 2's body was last refreshed at 100 ms on the test's clock, and the clock now reads
    // 550, so its age is 450 ms.
    nowMs += 450;
    client->UpdateBodyData(Body(1, 3, 5, 0.2f));
    EXPECT_EQ(System(1).bodies.size(), 2u) << "a body 450 ms old is kept beside a new sensor's";
    // At 650 ms sensor 2's body is 550 ms old and goes, while sensor 3's is refreshed by this very
    // call.
    nowMs += 100;
    client->UpdateBodyData(Body(1, 3, 5, 0.2f));
    ASSERT_EQ(System(1).bodies.size(), 1u) << "a body not refreshed for 550 ms is pruned";
    EXPECT_EQ(System(1).bodies[0]->sensorId, 3) << "the refreshed body stays";
    // The body in system 2 is just as old, yet it stays: an update prunes only the system it is
    // for.
    EXPECT_EQ(client->SystemsTrackersInfo()->at(2), otherSystem) << "another system is shared unchanged";
}

TEST_F(ControlCentreClientTest, AWebPostCutToItsFieldLogsAWarning)
{
    // Capture has to be on before the calls, because the log is where the cut can be seen.
    d.world.GetLog().SetCapture(true);
    // 4095 bytes is the longest json that goes through whole; of the 5000 below, the last 905 are
    // lost.
    client->SendWebPOSTData("post.php", std::string(4095, 'j'));
    EXPECT_FALSE(d.world.GetLog().Contains("cut to")) << "a json that fits its field is not cut";
    client->SendWebPOSTData("post.php", std::string(5000, 'j'));
    EXPECT_TRUE(d.world.GetLog().Contains("WebPOST json of 5000 bytes cut to 4095 bytes")) << "the cut json is logged as a warning";
    EXPECT_FALSE(client->IsConnected()) << "without a connection nothing was sent";
}
