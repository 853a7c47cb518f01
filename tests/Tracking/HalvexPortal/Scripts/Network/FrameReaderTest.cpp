/*
 * Feeds the reader hand-made byte streams and checks which frames come out, which streams are
 * refused and how much is buffered. Append adds bytes and Next takes out one frame per call, or
 * says that it is waiting or that the stream is broken. Both are given the time as an argument, so
 * the time-out is tested without sleeping.
 */
#include "Tracking/HalvexPortal/Scripts/Network/FrameReader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

namespace ND = Orvalis::Network::NetworkData;
using Orvalis::Network::FrameReader;
using Bytes = std::vector<uint8_t>;
using namespace std::chrono_literals;

// Makes only the 8 bytes before the data type: the marker, then the size. With nothing behind
// them, a test can announce any size without supplying it.
Bytes Head(int32_t size)
{
    Bytes head(8);
    int32_t marker = FrameReader::Marker;
    std::memcpy(head.data(), &marker, 4);
    std::memcpy(head.data() + 4, &size, 4);
    return head;
}

struct FrameReaderTest : ::testing::Test {
    FrameReader reader { 1000ms };
    // An arbitrary starting point; the tests only add to it.
    FrameReader::TimePoint t0 {};
    FrameReader::Frame frame;

    void Feed(const Bytes& bytes, FrameReader::TimePoint at) { reader.Append(bytes, at); }
};

}

TEST_F(FrameReaderTest, TwoFramesInOneReadAreBothDelivered)
{
    Bytes first = FrameReader::BuildFrame(ND::DataType::Message, Bytes { 7, 0, 0, 0, 1, 0, 0, 0 });
    Bytes second = FrameReader::BuildFrame(ND::DataType::Ping, Bytes {});
    Bytes both = first;
    // Joined into one block, as a single socket read may deliver them. Each Next must stop at the
    // end of its own frame.
    both.insert(both.end(), second.begin(), second.end());
    Feed(both, t0);

    ASSERT_EQ(reader.Next(frame, t0), FrameReader::Result::Frame) << "the first frame is whole";
    EXPECT_EQ(frame.type, ND::DataType::Message) << "the first frame's data type";
    EXPECT_EQ(frame.body, (Bytes { 7, 0, 0, 0, 1, 0, 0, 0 })) << "the first frame's body after its data type";
    ASSERT_EQ(reader.Next(frame, t0), FrameReader::Result::Frame) << "the second frame follows in the same read";
    EXPECT_EQ(frame.type, ND::DataType::Ping) << "the second frame's data type";
    EXPECT_TRUE(frame.body.empty()) << "a ping carries no body";
    EXPECT_EQ(reader.Next(frame, t0), FrameReader::Result::Pending) << "nothing is left";
}

TEST_F(FrameReaderTest, BrokenStreamsAreRefused)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // The size counts the data type and the body but not the 8-byte head. So 3 is too small to
    // hold a data type, and MaxBufferSize - 7 comes to MaxBufferSize + 1 with the head.
    const Case cases[] = {
        { "a size of 2,000,000 fails on its head alone", Head(2000000) },
        { "a size below the data type", Head(3) },
        { "a size one past the buffer", Head(FrameReader::MaxBufferSize - 7) },
        { "a data type outside 0 to 3", FrameReader::BuildFrame(ND::DataType::Undefined, Bytes { 1, 2 }) },
    };
    for (const auto& c : cases) {
        // A new reader per case, so that no failure carries over into the next.
        FrameReader fresh;
        fresh.Append(c.bytes, t0);
        EXPECT_EQ(fresh.Next(frame, t0), FrameReader::Result::Broken) << c.what;
        EXPECT_FALSE(fresh.Error().empty()) << c.what << ": the reason is kept";
        EXPECT_EQ(fresh.Buffered(), 0u) << c.what << ": nothing is held after the failure";
    }
}

TEST_F(FrameReaderTest, AStalledBodyFailsAfterTheTimeOut)
{
    Bytes frameBytes = FrameReader::BuildFrame(ND::DataType::Message, Bytes(100, 1));
    // These 30 bytes are the full head and the first 22 bytes of what it announces, so the reader
    // knows the size and waits for the rest.
    Feed(Bytes(frameBytes.begin(), frameBytes.begin() + 30), t0);
    EXPECT_EQ(reader.Next(frame, t0 + 999ms), FrameReader::Result::Pending) << "a body under way waits within the time-out";
    EXPECT_EQ(reader.Next(frame, t0 + 1001ms), FrameReader::Result::Broken) << "a body that stopped arriving fails after it";

    FrameReader slow { 1000ms };
    slow.Append(Bytes(frameBytes.begin(), frameBytes.begin() + 30), t0);
    EXPECT_EQ(slow.Next(frame, t0 + 900ms), FrameReader::Result::Pending) << "part of the body is in";
    // The rest comes 950 ms after the first part, just inside the limit of 1000 ms.
    slow.Append(Bytes(frameBytes.begin() + 30, frameBytes.end()), t0 + 950ms);
    EXPECT_EQ(slow.Next(frame, t0 + 950ms), FrameReader::Result::Frame) << "a body that arrives in time is whole";
}

TEST_F(FrameReaderTest, EightBytesWithoutTheMarkerAreSkipped)
{
    // Exactly as long as a head, so the reader drops it as one and finds the next marker right
    // behind it. A single Next call does both.
    Bytes stream(8, 0xAA);
    Bytes ping = FrameReader::BuildFrame(ND::DataType::Pong, Bytes {});
    stream.insert(stream.end(), ping.begin(), ping.end());
    Feed(stream, t0);
    EXPECT_EQ(reader.Next(frame, t0), FrameReader::Result::Frame) << "reading resumes after the unmarked head";
    EXPECT_EQ(frame.type, ND::DataType::Pong) << "the frame after the unmarked bytes";
}

TEST_F(FrameReaderTest, TheBufferNeverPassesOneFrameOfTheLargestSize)
{
    // The largest size allowed: with its 8-byte head the frame fills the buffer exactly.
    Feed(Head(FrameReader::MaxBufferSize - 8), t0);
    // Far more than the frame needs; only the first MaxBufferSize - 8 bytes are taken. Being zero,
    // they also read as data type 0, which is in the accepted range, so the frame is delivered.
    Bytes body(2 * FrameReader::MaxBufferSize, 0);
    Feed(body, t0);
    EXPECT_EQ(reader.Buffered(), static_cast<size_t>(FrameReader::MaxBufferSize)) << "bytes past the bound are not taken";
    EXPECT_EQ(reader.Room(), 0u) << "no room is left";
    EXPECT_EQ(reader.Next(frame, t0), FrameReader::Result::Frame) << "the largest frame still fits";
}
