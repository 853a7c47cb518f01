#include "ControlCentreStandIn.h"

#include "Tracking/HalvexPortal/Scripts/Network/ControlCentreClient.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalManageOptions.h"
#include "Tracking/HalvexPortal/Scripts/Network/HalvexPortalNetwork.h"
#include "Tracking/HalvexPortal/Scripts/Tools/LogManager.h"

#include "engine/core/SceneObject.h"
#include "engine/testing/TestDriver.h"

#include <gtest/gtest.h>

namespace {

namespace ND = Orvalis::Network::NetworkData;
using Orvalis::ControlCentreClient;
using Orvalis::HalvexPortalManageOptions;
using Orvalis::HalvexPortalNetwork;
using Orvalis::Network::FrameReader;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// Wraps a record twice: BuildMessage puts the message type before it, and BuildFrame adds the head
// and data type that the stream needs.
template<typename T>
Bytes MessageFrame(ND::MessageType type, const T& record)
{
    return FrameReader::BuildFrame(ND::DataType::Message, ND::BuildMessage(type, record));
}

// A portal root with the hub and the options reader, the stand-in on
// loopback, and a client with short pauses aimed at it.
struct ControlCentreLinkTest : ::testing::Test {
    // Declared first because the portal and its components live in this world, and the references
    // below are bound to them.
    engine::TestDriver d;
    ControlCentreStandIn standIn;
    engine::SceneObject& portal { d.world.CreateObject("Portal") };
    HalvexPortalNetwork& hub { portal.AddComponent<HalvexPortalNetwork>() };
    HalvexPortalManageOptions& options { portal.AddComponent<HalvexPortalManageOptions>() };
    // Points to a client that the hub owns once Attach has run; it is null until then.
    ControlCentreClient* client { nullptr };
    // Atomic because the handlers may count on the client's thread while the test reads.
    std::atomic<int> coinEvents { 0 }, optionEvents { 0 };

    ControlCentreLinkTest()
    {
        Orvalis::Log::LogManager::SetRoot(d.DataFolder());
        d.world.GetLog().SetCapture(true);
        options.Init(&hub);
    }
    ~ControlCentreLinkTest() override
    {
        // The client belongs to the hub and so outlives the counters of this fixture. Stopping it
        // here keeps its handlers from touching them after they are gone. A test that never
        // attached has nothing to stop.
        if (client) {
            client->Stop();
        }
        Orvalis::Log::LogManager::SetRoot({});
    }

    // An empty ip makes the client search by discovery datagram; any other is used as the
    // configured address.
    void Attach(const std::string& ip)
    {
        ControlCentreClient::Options o;
        o.broadcastAddress = "127.0.0.1";
        o.bindAddresses = { "127.0.0.1" };
        o.checkInterval = 50ms;
        o.discoveryWait = 500ms;
        auto made = std::make_unique<ControlCentreClient>(standIn.Port(), ip, "portal", o);
        // The pointer is taken before the move, which leaves made empty.
        client = made.get();
        client->newCoins.Add([this](int, int) { ++coinEvents; });
        client->newOption.Add([this](int, double) { ++optionEvents; });
        hub.AttachClient(std::move(made));
        hub.Init(standIn.Port(), ip);
    }

    // The limit is an upper bound and not a fixed delay. The result is false if the condition
    // still fails when the time is up.
    bool Within(const std::function<bool()>& condition, std::chrono::milliseconds limit = 5000ms)
    {
        return d.StepUntilWithin(condition, limit);
    }
};

}

TEST_F(ControlCentreLinkTest, FindsTheStandInGreetsAndDeliversItsMessagesToTheHub)
{
    ND::BodyTrackerData body;
    body.systemId = 4;
    body.sensorId = 1;
    body.bodyData.bodyId = 9;
    body.bodyData.Head = { 0.3f, 1.7f, -1.5f, 1.0f };
    standIn.Script({
        MessageFrame(ND::MessageType::Coin, ND::CoinData { 2, 1 }),
        MessageFrame(ND::MessageType::Option, ND::OptionData { .option = 2, .value = 0.25 }),
        MessageFrame(ND::MessageType::Body, body),
    });
    Attach("");

    ASSERT_TRUE(Within([&] { return client->GetNbMessages() == 3; })) << "the three scripted messages are decoded";
    EXPECT_EQ(client->GetServerIp(), "127.0.0.1") << "the stand-in was found through the injected broadcast address";
    EXPECT_GE(standIn.DiscoveryRequests(), 1) << "the stand-in received the discovery datagram";
    EXPECT_TRUE(d.world.GetLog().Contains("Found server Server: 127.0.0.1")) << "the found address is logged";
    EXPECT_EQ(coinEvents.load(), 1) << "one coin event";
    EXPECT_EQ(optionEvents.load(), 1) << "one option event";

    // Decoding alone does not change the hub; its copies, and what the options reader sees, follow
    // only with these steps.
    d.Step(2);
    EXPECT_TRUE(options.IsAppConnected()) << "the app counts as connected through the hub's client";
    EXPECT_EQ(hub.currentCoinsValue, 2) << "the hub copies the coins at its physics step";
    EXPECT_EQ(options.CurrentOption(), 2) << "the option reaches the options reader";
    EXPECT_EQ(options.CurrentOptionValue(), 0.25) << "with its value";
    ASSERT_EQ(hub.trackersInfo->count(4), 1u) << "the body's system reaches the hub";
    const auto& skeleton = *hub.trackersInfo->at(4)->bodies.at(0)->bodyData;
    EXPECT_EQ(skeleton.userId, 9) << "the body reaches the hub";
    EXPECT_FLOAT_EQ(skeleton.head->position.x, -0.3f) << "mirrored on its way";

    options.AcknowledgeOption();
    // The hub still holds its earlier copy of the option until it steps again.
    d.Step(2);
    EXPECT_EQ(options.CurrentOption(), 0) << "an acknowledged option reads as none after the hub's next step";

    hub.Client()->SendGameState(ND::AppState::RUNNING);
    ASSERT_TRUE(Within([&] { return !standIn.Received().empty(); })) << "a message of the app reaches the stand-in";
    // Two 32-bit numbers, lowest byte first: the message type 3, then the state 3. The frame's
    // head and data type are already stripped.
    EXPECT_EQ(standIn.Received().back(), (Bytes { 3, 0, 0, 0, 3, 0, 0, 0 })) << "the game state RUNNING as sent";
}

TEST_F(ControlCentreLinkTest, AConfiguredAddressIsKeptAfterTheLinkDrops)
{
    Attach("127.0.0.1");
    ASSERT_TRUE(Within([&] { return client->IsConnected() && standIn.Accepted() == 1; })) << "the client connects to the configured address";
    standIn.DropLink();
    // A second accept can only come from a new connection, so the count proves the reconnect even
    // if the gap was too short to see.
    ASSERT_TRUE(Within([&] { return standIn.Accepted() == 2; })) << "the client connects again after the drop";
    EXPECT_EQ(client->GetServerIp(), "127.0.0.1") << "the configured address is kept";
    EXPECT_EQ(standIn.DiscoveryRequests(), 0) << "no discovery runs while an address is configured";
}
