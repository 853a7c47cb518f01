/*
 * Exercises a framed socket link from greeting to close over real sockets and a real reading
 * thread. The test holds the far end of a socket pair: frames written there come back through the
 * decode callback into a list guarded by a mutex, and the ready callback raises an atomic counter.
 * A clock set by hand drives the stall time-out, while waits for the thread use the wall clock.
 * Messages are accepted only after the peer's greeting, so tests that need a ready link greet
 * first and wait for the counter.
 */
#include "Tracking/HalvexPortal/Scripts/Network/Connection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace ND = Orvalis::Network::NetworkData;
using Orvalis::Network::Connection;
using Orvalis::Network::FrameReader;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// Waits on the wall clock for something the reading thread does.
bool Eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit = 2000ms)
{
    auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(2ms);
    }
    // One last look after the deadline catches a condition that came true during the final sleep.
    return condition();
}

// A connection on one end of a socket pair; the test plays the control centre on the other.
struct Link {
    int peer { -1 };
    // Atomic because the connection reads it through the clock callback while the test sets it. It
    // stands still unless a test moves it, so a slow machine cannot trigger the stall time-out.
    std::atomic<int64_t> clockMs { 0 };
    std::mutex mutex;
    std::vector<Bytes> messages;
    std::atomic<int> ready { 0 };
    std::unique_ptr<Connection> connection;

    Link()
    {
        int fds[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
        // The test keeps this end and closes it in the destructor; the other end is handed to the
        // connection.
        peer = fds[1];
        Connection::Options options;
        options.hostName = "PORTAL";
        options.clock = [this] { return FrameReader::TimePoint(std::chrono::milliseconds(clockMs.load())); };
        connection = std::make_unique<Connection>(
            fds[0],
            [this](const std::string&, Bytes message) {
                std::lock_guard lock(mutex);
                messages.push_back(std::move(message));
            },
            [this](Connection&) { ++ready; }, options);
    }
    ~Link()
    {
        // The callbacks use this object's members, so the connection goes first, while the mutex
        // and the list still exist and the peer is still open.
        connection.reset();
        close(peer);
    }

    // MSG_NOSIGNAL turns a write to a link that has already closed into a failed assertion instead
    // of a signal that ends the process.
    void PeerSend(const Bytes& bytes) { ASSERT_EQ(send(peer, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size())); }
    void Greet() { PeerSend(FrameReader::BuildFrame(ND::DataType::Greeting, Bytes { 'C', 'C' })); }
    size_t MessageCount()
    {
        std::lock_guard lock(mutex);
        return messages.size();
    }
    // What the connection sent so far, without waiting.
    Bytes PeerReceived()
    {
        Bytes all;
        uint8_t chunk[4096];
        ssize_t n;
        // With MSG_DONTWAIT the call returns -1 when nothing is queued and 0 when the link has
        // ended; both stop the loop.
        while ((n = recv(peer, chunk, sizeof chunk, MSG_DONTWAIT)) > 0) {
            all.insert(all.end(), chunk, chunk + n);
        }
        return all;
    }
};

struct ConnectionTest : ::testing::Test, Link {
};

}

TEST_F(ConnectionTest, GreetsUntilThePeerGreetsBackThenIsReady)
{
    Bytes greeting = FrameReader::BuildFrame(ND::DataType::Greeting, Bytes { 'P', 'O', 'R', 'T', 'A', 'L' });
    Bytes sent;
    // What arrives is gathered over several reads, since a stream may deliver a greeting in
    // pieces. Reaching twice its length shows that it was sent again.
    ASSERT_TRUE(Eventually([&] {
        Bytes more = PeerReceived();
        sent.insert(sent.end(), more.begin(), more.end());
        return sent.size() >= 2 * greeting.size();
    })) << "the greeting is sent again at each cycle while the peer is silent";
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + static_cast<long>(greeting.size())), greeting) << "the greeting carries the host name";
    EXPECT_EQ(connection->State(), Connection::ConnectionState::WaitingForGreeting) << "not ready before the peer's greeting";

    Greet();
    ASSERT_TRUE(Eventually([&] { return ready.load() == 1; })) << "the peer's greeting makes the link ready once";
    EXPECT_EQ(connection->State(), Connection::ConnectionState::ReadyForUse) << "ready for use";
    EXPECT_EQ(connection->Name(), "CC") << "the peer's name from its greeting";

    // Greetings sent before the link was ready may still be queued, so they are drained here. The
    // check below also compares just the last 20 bytes, a 12-byte head and the 8-byte body.
    PeerReceived();
    connection->SendMsg(Bytes { 4, 0, 0, 0, 7, 0, 0, 0 });
    Bytes message;
    ASSERT_TRUE(Eventually([&] {
        Bytes more = PeerReceived();
        message.insert(message.end(), more.begin(), more.end());
        return message.size() >= 20;
    })) << "a message goes out once ready";
    EXPECT_EQ(Bytes(message.end() - 20, message.end()), FrameReader::BuildFrame(ND::DataType::Message, Bytes { 4, 0, 0, 0, 7, 0, 0, 0 }))
        << "the message is one Message frame";
}

TEST_F(ConnectionTest, TwoFramesInOneWriteAreBothDelivered)
{
    Greet();
    ASSERT_TRUE(Eventually([&] { return ready.load() == 1; })) << "ready after the greeting";
    // The frames take 24 and 20 bytes and go out in one write of 44, so the reader may find both
    // in a single read and has to keep what follows the first.
    Bytes both = FrameReader::BuildFrame(ND::DataType::Message, Bytes { 7, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0 });
    Bytes second = FrameReader::BuildFrame(ND::DataType::Message, Bytes { 16, 0, 0, 0, 50, 0, 0, 0 });
    both.insert(both.end(), second.begin(), second.end());
    PeerSend(both);
    ASSERT_TRUE(Eventually([&] { return MessageCount() == 2; })) << "both frames reach the decode handler";
    std::lock_guard lock(mutex);
    EXPECT_EQ(messages[0], (Bytes { 7, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0 })) << "the first message after its 12-byte head";
    EXPECT_EQ(messages[1], (Bytes { 16, 0, 0, 0, 50, 0, 0, 0 })) << "the second message after its 12-byte head";
}

TEST_F(ConnectionTest, FramingFaultsCloseTheLink)
{
    struct Case {
        const char* what;
        bool greetFirst;
        Bytes bytes;
    };
    // An empty message gives a valid head, whose size field at bytes 4 to 7 is then overwritten.
    // Cutting it to 8 bytes leaves the size as the last thing the reader gets, so the link must
    // close on the size alone.
    Bytes hugeHead = FrameReader::BuildFrame(ND::DataType::Message, Bytes {});
    int32_t huge = 2000000;
    std::memcpy(hugeHead.data() + 4, &huge, 4);
    hugeHead.resize(8);
    const Case cases[] = {
        { "a message before any greeting", false, FrameReader::BuildFrame(ND::DataType::Message, Bytes { 7, 0, 0, 0 }) },
        { "a size field of 2,000,000, without waiting for its body", true, hugeHead },
        { "a first head of 2,000,000 bytes, before any greeting", false, hugeHead },
    };
    for (const auto& c : cases) {
        // A fault ends the link for good, so each case gets its own and the fixture's stays out of
        // it.
        Link fresh;
        if (c.greetFirst) {
            fresh.Greet();
            ASSERT_TRUE(Eventually([&] { return fresh.ready.load() == 1; })) << c.what << ": ready after the greeting";
        }
        fresh.PeerSend(c.bytes);
        EXPECT_TRUE(Eventually([&] { return fresh.connection->IsClosed(); })) << c.what << " closes the link";
        EXPECT_EQ(fresh.MessageCount(), 0u) << c.what << ": nothing is decoded";
        // Greetings still in the queue would be read before the end of the stream, so they are
        // removed first. After that recv gives -1 while the link is open and 0 once it has closed.
        fresh.PeerReceived();
        char byte;
        EXPECT_TRUE(Eventually([&] { return recv(fresh.peer, &byte, 1, MSG_DONTWAIT) == 0; })) << c.what << ": the peer sees the link end";
    }
}

TEST_F(ConnectionTest, AStalledBodyClosesTheLinkAfterTheTimeOut)
{
    Greet();
    ASSERT_TRUE(Eventually([&] { return ready.load() == 1; })) << "ready after the greeting";
    Bytes frame = FrameReader::BuildFrame(ND::DataType::Message, Bytes(64, 1));
    // The whole frame is 12 + 64 = 76 bytes; sending 20 delivers the head and 8 bytes of the body,
    // then nothing more.
    PeerSend(Bytes(frame.begin(), frame.begin() + 20));
    // The reader needs to see the partial frame while the clock still stands at 0. If it began
    // timing at 900, the later 1200 would be a stall of just 300 ms.
    std::this_thread::sleep_for(50ms);
    clockMs = 900;
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(connection->IsClosed()) << "a body within its time-out keeps the link";
    clockMs = 1200;
    EXPECT_TRUE(Eventually([&] { return connection->IsClosed(); })) << "a body stalled past its time-out closes the link";
    EXPECT_NE(connection->CloseReason().find("stalled"), std::string::npos) << "the reason names the stall";
}

TEST_F(ConnectionTest, ASendOnADeadSocketNeitherRaisesSigpipeNorSpins)
{
    int fds[2];
    socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
    close(fds[1]);
    std::string error;
    auto start = std::chrono::steady_clock::now();
    timespec cpuBefore {}, cpuAfter {};
    // Thread CPU time does not grow while the thread sleeps. A loop that spun through the 200 ms
    // time-out would use about that much, well over the 100 ms allowed below.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuBefore);
    Bytes data(16, 1);
    EXPECT_FALSE(Connection::Send(fds[0], data, 200ms, 30ms, error)) << "a send to a closed peer fails (and the process survives)";
    auto took = std::chrono::steady_clock::now() - start;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpuAfter);
    double cpuMs = (cpuAfter.tv_sec - cpuBefore.tv_sec) * 1e3 + (cpuAfter.tv_nsec - cpuBefore.tv_nsec) / 1e6;
    EXPECT_LT(cpuMs, 100.0) << "the tries pause between each other instead of spinning";
    EXPECT_GE(took, 200ms) << "it gives up at the time-out";
    EXPECT_EQ(error, "Timeout.") << "the failure is the time-out";
    // Send works on a bare descriptor and no Connection owns this one, so the test closes it.
    close(fds[0]);
}
