// The "NR_MSG_V1" channel of NetworkRelay: its frame, what a receiver takes
// and drops, which way each message type may travel, and how the host
// passes a client's message on over both of its channels.

#include "RelayWorlds.h"

#include <gtest/gtest.h>

using namespace relaytest;
using Type = NetworkSyncData::MessageType;

namespace {

// A dual host with relay client A on its primary channel and LAN clients B
// and C on its LAN channel, all connected and hooked.
class RelayChannel : public ::testing::Test {
protected:
    // Both of the host's managers are started before its callbacks are hooked, so that one call
    // covers both channels. The clients come last, because they need the ports the two managers
    // ended up with.
    void SetUp() override
    {
        host.relay->isHost = true;
        // Port 0 leaves the choice of port to the transport; the clients read the result back
        // through ListeningPort.
        host.transport->SetConnectionData("127.0.0.1", 0);
        ASSERT_TRUE(host.manager->StartHost()) << "the relay channel listens";
        lan = host.relay->EnsureLanManager();
        host.relay->_lanTransport->SetConnectionData("127.0.0.1", 0);
        ASSERT_TRUE(lan->StartHost()) << "the LAN channel listens";
        host.relay->HookNetworkCallbacks();
        Join(a, host.manager->ListeningPort());
        Join(b, lan->ListeningPort());
        Join(c, lan->ListeningPort());
        // A connection is made over several frames on both sides, so all four devices are stepped
        // together until each client says it is connected.
        ASSERT_TRUE(StepUntil(all, [&] {
            return a.manager->IsConnectedClient() && b.manager->IsConnectedClient() && c.manager->IsConnectedClient();
        })) << "the three clients connect";
    }

    void Join(Device& d, uint16_t port)
    {
        d.transport->SetConnectionData("127.0.0.1", port);
        ASSERT_TRUE(d.manager->StartClient()) << "a client starts";
        d.relay->HookNetworkCallbacks();
    }

    void Clear()
    {
        // Only the type and demo id lists are emptied. The other values in a tally, such as the
        // raw bytes or the menu flag, stay from one message to the next.
        for (Tally* t : { &hostTally, &aTally, &bTally, &cTally }) {
            t->types.clear();
            t->demoIds.clear();
        }
    }

    // Members are built in the order they are written and destroyed in reverse. The hub must come
    // before the devices that take it, and the tallies after the relays they refer to.
    std::shared_ptr<engine::NetHub> hub = engine::NetHub::Create();
    Device host { hub }, a { hub }, b { hub }, c { hub };
    std::vector<Device*> all { &host, &a, &b, &c };
    engine::NetworkManager* lan { nullptr };
    Tally hostTally { *host.relay }, aTally { *a.relay }, bTally { *b.relay }, cTally { *c.relay };
};

// Feeds one frame body to a relay as if its channel `nm` had received it from `sender`.
void Receive(NetworkRelay& relay, engine::NetworkManager* nm, uint64_t sender, const std::vector<uint8_t>& body)
{
    // Builds the channel by hand, so a test can hand over frames that a proper sender would never
    // produce, without a connection.
    NetworkRelay::NetChannel origin;
    origin.tag = "TEST";
    origin.nm = nm;
    engine::NetReader reader(body);
    relay.OnNamedMessageReceived(origin, sender, reader);
}

std::vector<uint8_t> LengthThen(int32_t length, const std::vector<uint8_t>& rest)
{
    // Writes the length as four bytes, lowest first, whether or not it fits what follows. Going
    // through an unsigned value keeps the shifts well defined: -1 becomes four bytes of 0xFF.
    std::vector<uint8_t> body(4 + rest.size());
    for (int i = 0; i < 4; ++i) {
        body[i] = static_cast<uint8_t>(static_cast<uint32_t>(length) >> (8 * i));
    }
    std::copy(rest.begin(), rest.end(), body.begin() + 4);
    return body;
}

}

TEST(RelayFrame, AResetPositionTravelsAsEightBytes)
{
    const auto message = NetworkSyncData::AddMessageType(Type::RESETPOS, {});
    EXPECT_EQ(NetworkRelay::Frame(message), (std::vector<uint8_t> { 0x04, 0, 0, 0, 0x08, 0, 0, 0 }))
        << "the frame is the length 4, little-endian, then the type 8";
}

TEST(RelayFrame, TheLengthDecidesWhatIsTakenAndWhatIsDropped)
{
    std::vector<uint8_t> big(10'000'000, 0);
    // The type is a four-byte integer with the lowest byte first. The rest of the vector is zero,
    // so setting the first byte is enough to make this a valid message.
    big[0] = static_cast<uint8_t>(Type::PASSTROUGH);
    struct Case {
        const char* what;
        std::vector<uint8_t> body;
        bool dispatched;
        bool logged;
    };
    // The range is checked before the bytes are read: the length of 10,000,001 comes with one byte
    // too few, yet it is dropped without the log line that a short body causes. A length of 2 is
    // within the range, but it leaves too few bytes for the type and so is logged.
    const Case cases[] = {
        { "length 0", LengthThen(0, Message(int(Type::RESETPOS))), false, false },
        { "length -1", LengthThen(-1, Message(int(Type::RESETPOS))), false, false },
        { "length 10,000,001", LengthThen(10'000'001, big), false, false },
        { "length 10,000,000 with its bytes", LengthThen(10'000'000, big), true, false },
        { "a body shorter than its length", LengthThen(8, Message(int(Type::RESETPOS))), false, true },
        { "a message shorter than its type", LengthThen(2, { 8, 0 }), false, true },
        { "fewer than 4 bytes of length", { 4, 0 }, false, true },
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        // Each case has its own world and log, so an error line from one case cannot be taken for
        // that of the next.
        engine::TestDriver driver;
        driver.world.GetLog().SetCapture(true);
        driver.world.GetLog().SetEchoToStderr(false);
        auto& relay = driver.world.CreateObject("NetworkRelay").AddComponent<NetworkRelay>();
        auto& nm = driver.world.CreateObject("NetworkManager").AddComponent<engine::NetworkManager>();
        Tally tally(relay);
        Receive(relay, &nm, 0, row.body);
        EXPECT_EQ(!tally.types.empty(), row.dispatched) << "only a length of 1 to 10,000,000 that arrived whole is dispatched";
        EXPECT_EQ(driver.world.GetLog().Contains("[NetworkRelay] OnNamedMessageReceived error: "), row.logged)
            << "a frame out of range is dropped silently, a short one with a log line";
        if (row.dispatched) {
            // The type takes 4 of the 10,000,000 bytes, which leaves 9,999,996.
            EXPECT_EQ(tally.passtrough.size(), 9'999'996u) << "the whole payload after its type reaches the delegate";
        }
    }
}

TEST_F(RelayChannel, AClientMessageIsHandledByTheHostAndReachesEveryOtherClient)
{
    struct Row {
        const char* from;
        Device* sender;
        bool a, b, c;
    };
    // A sits on the primary channel, B and C on the LAN one. So the rows cover passing on across
    // the channels, passing on within one channel, and not sending a message back to where it came
    // from.
    const Row rows[] = {
        { "relay client A", &a, false, true, true },
        { "LAN client B", &b, true, false, true },
        { "LAN client C", &c, true, true, false },
    };
    int32_t demo = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.from);
        Clear();
        NetworkSyncData::CarTrunkDemoData data;
        // The id is 1, 2, then 3, so a message left over from an earlier row would show as a wrong
        // value at the host, not just as a count.
        data.demoId = ++demo;
        row.sender->relay->SendMessageToServer(
            NetworkSyncData::AddMessageType(Type::TRUNKDEMO, NetworkSyncData::getBytesFromData(data)));
        // The message has to reach the host and then travel on to the other clients, so a single
        // frame would not be enough to count on.
        StepAll(all, 4);
        EXPECT_EQ(hostTally.demoIds, std::vector<int32_t> { demo }) << "the host handles the message once";
        EXPECT_EQ(aTally.demoIds.size(), row.a ? 1u : 0u) << "A gets it unless A sent it";
        EXPECT_EQ(bTally.demoIds.size(), row.b ? 1u : 0u) << "B gets it unless B sent it";
        EXPECT_EQ(cTally.demoIds.size(), row.c ? 1u : 0u) << "C gets it unless C sent it";
    }

    Clear();
    // The switch only stops the passing on. The host's own handling of the message does not depend
    // on it.
    host.relay->forwardClientMessagesToOtherClients = false;
    b.relay->SendMessageToServer(NetworkSyncData::AddMessageType(Type::RESETPOS, {}));
    StepAll(all, 4);
    EXPECT_EQ(hostTally.types, std::vector<int> { int(Type::RESETPOS) }) << "the host still handles it";
    EXPECT_TRUE(aTally.types.empty() && cTally.types.empty()) << "with forwarding off no other client gets it";
}

TEST_F(RelayChannel, EachTypeTravelsOnlyTheWaysItsSenderMaySend)
{
    // Who sends each type: H the headset, C a tablet, B both.
    const char senders[] = "HBBBHHBHCBCCBHHHHHHBBBBB-";
    for (int type = 0; type <= 24; ++type) {
        SCOPED_TRACE("type " + std::to_string(type));
        // The table is indexed by type: type 8 is `C` and may come from a client, type 0 is `H`
        // and may not. The `-` of type 24 matches neither letter, so an unknown type is refused
        // from a client.
        const bool fromClient = senders[type] == 'C' || senders[type] == 'B';
        Clear();
        // Every type carries the same 448 zero bytes, so a difference in the result can only come
        // from the type.
        a.relay->SendMessageToServer(Message(type, std::vector<uint8_t>(448, 0)));
        StepAll(all, 4);
        EXPECT_EQ(hostTally.types.size(), fromClient ? 1u : 0u) << "the host takes from a client only a type a client sends";
        EXPECT_EQ(bTally.types.size(), fromClient ? 1u : 0u) << "the host passes on only what it took";
        EXPECT_EQ(NetworkRelay::ClientMaySend(type), fromClient) << "the filter agrees with the sender table";

        Clear();
        // The other direction has no such filter: even a type that only tablets send, such as 8,
        // is taken by clients when the host sends it.
        host.relay->SendMessageToPlayers(Message(type, std::vector<uint8_t>(448, 0)));
        StepAll(all, 4);
        // Types 0 to 23 are known. Type 24 is one past the last, and the clients drop it as well.
        const size_t expected = type <= 23 ? 1u : 0u;
        EXPECT_EQ(aTally.types.size(), expected) << "a relay client takes every known type from the host";
        EXPECT_EQ(cTally.types.size(), expected) << "a LAN client takes every known type from the host";
        if (expected) {
            EXPECT_EQ(cTally.types.front(), type) << "each type raises its own delegate";
        }
    }
}

TEST_F(RelayChannel, TypedDelegatesCarryTheirRecordsBareFieldsAndRawBytes)
{
    NetworkSyncData::VersionMenuData open;
    open.open = true;
    host.relay->SendMessageToPlayers(NetworkSyncData::AddMessageType(Type::VERSIONMENU, NetworkSyncData::getBytesFromData(open)));
    NetworkSyncData::LanguageData language;
    language.languageId = 7;
    host.relay->SendMessageToPlayers(NetworkSyncData::AddMessageType(Type::LANGUAGE, NetworkSyncData::getBytesFromData(language)));
    NetworkSyncData::PathData path;
    path.action = 1;
    host.relay->SendMessageToPlayers(NetworkSyncData::AddMessageType(Type::PATH, NetworkSyncData::getBytesFromData(path)));
    host.relay->SendMessageToPlayers(Message(int(Type::PASSTROUGH), { 9, 8, 7 }));
    host.relay->SendMessageToPlayers(Message(99));
    StepAll(all, 4);
    EXPECT_TRUE(aTally.versionMenuOpen) << "the version menu delegate gets the open flag";
    // The values appear in the order the messages were sent: 7 from the language message, then 1
    // from the path message.
    EXPECT_EQ(aTally.bare, (std::vector<int32_t> { 7, 1 })) << "language and path delegates get the bare integers";
    EXPECT_EQ(aTally.passtrough, (std::vector<uint8_t> { 9, 8, 7 })) << "the opaque bytes arrive without their type";
    // Five messages were sent and four raise a delegate. The unknown one is dropped without
    // disturbing the others.
    EXPECT_EQ(aTally.types.size(), 4u) << "type 99 raises nothing";
}

TEST_F(RelayChannel, SendsGoOnlyWhereSomeoneListens)
{
    Device lone { hub };
    lone.relay->isHost = true;
    lone.transport->SetConnectionData("127.0.0.1", 0);
    ASSERT_TRUE(lone.manager->StartHost()) << "a host with no client starts";
    lone.relay->HookNetworkCallbacks();
    Tally loneTally(*lone.relay);
    // The host has no remote client here, so a message that did turn up in its tally could only
    // have come back through its own local client.
    lone.relay->SendMessageToPlayers(Message(int(Type::RESETPOS)));
    lone.driver.Step(2);
    EXPECT_TRUE(loneTally.types.empty()) << "a host never sends to its own local client";

    Device late { hub };
    late.transport->SetConnectionData("127.0.0.1", host.manager->ListeningPort());
    ASSERT_TRUE(late.manager->StartClient()) << "a client starts";
    // Sent right after StartClient, before any frame has run, so the connection cannot be complete
    // yet.
    late.relay->SendMessageToServer(Message(int(Type::RESETPOS)));
    ASSERT_TRUE(StepUntil({ &host, &late }, [&] { return late.manager->IsConnectedClient(); })) << "the client connects later";
    // A few more frames of the host give a message that had been queued the time to arrive and be
    // noticed.
    StepAll(all, 3);
    EXPECT_TRUE(hostTally.types.empty()) << "a message sent before the connection is dropped, not queued";
}

TEST_F(RelayChannel, HookingTwiceKeepsOneChannelAndAHandlerMayUnhookMidPoll)
{
    // SetUp has already hooked both managers, so this second call must find them in the list and
    // add nothing. A doubled handler would deal with every message twice.
    host.relay->HookNetworkCallbacks();
    EXPECT_EQ(host.relay->hookedChannels.size(), 2u) << "each manager is hooked once";

    int resets = 0;
    // The handler takes down the channels while one of them is still handing out messages, so the
    // relay cannot count on its channel list being unchanged once a delegate returns.
    host.relay->receiveResetPosition.Add([&] {
        ++resets;
        host.relay->ShutdownIfRunning();
    });
    a.relay->SendMessageToServer(Message(int(Type::RESETPOS)));
    // Both messages are sent before the host steps, so the second is already on its way when the
    // handler of the first unhooks everything.
    a.relay->SendMessageToServer(Message(int(Type::RESETPOS)));
    StepAll(all, 6);
    EXPECT_EQ(resets, 1) << "once the handler unhooked the channels, the next message finds no handler";
    EXPECT_TRUE(host.relay->hookedChannels.empty()) << "the hooked list is empty";
    // A reset position from a client is normally passed on to B, so an empty tally shows that the
    // host checks its state again after the delegates have run.
    EXPECT_TRUE(bTally.types.empty()) << "a message whose handler shut the host down is not passed on";

    // After this the fixture's `lan` pointer no longer names a live manager, so nothing below may
    // use it.
    host.driver.world.Destroy(lan->Owner());
    host.driver.Step();
    // The list was emptied by the shutdown, so the primary channel is hooked again to give the
    // unhooking something to remove while the LAN manager is gone.
    host.relay->HookChannel(host.manager, "PRIMARY");
    host.relay->UnhookNetworkCallbacks();
    EXPECT_TRUE(host.relay->hookedChannels.empty()) << "unhooking with a manager gone only empties the list";
}
