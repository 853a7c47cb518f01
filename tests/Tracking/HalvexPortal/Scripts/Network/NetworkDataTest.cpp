/*
 * Fixes the byte layout of network records and of the frames around them by comparing whole byte
 * vectors, then covers text fields, bodies that are too short and the conversion of a body record
 * to a skeleton. Numbers are expected in little-endian order and padding as zeros, so a change in
 * field order, size or padding shows up as a byte difference.
 */
#include "Tracking/HalvexPortal/Scripts/Network/NetworkData.h"

#include "Tracking/HalvexPortal/Scripts/Data/SkeletonData.h"
#include "Tracking/HalvexPortal/Scripts/Network/FrameReader.h"

#include <gtest/gtest.h>

namespace {

namespace ND = Orvalis::Network::NetworkData;
using Orvalis::Network::FrameReader;
using Bytes = std::vector<uint8_t>;

// Adds no terminating zero, so "PC1" gives three bytes.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

}

TEST(NetworkDataTest, RecordsAndFramesHaveTheirWireBytes)
{
    using std::chrono::sys_days;
    using namespace std::chrono;
    struct Case {
        const char* what;
        Bytes actual;
        Bytes expected;
    };
    // The size in a frame counts the four data type bytes as well as the body: 4 + 3 = 7 for the
    // greeting, and 4 + 4 + 4 = 12 (0x0C) for the Ping, whose body is a message type and a frame
    // number. The 8 bytes up to and including the size are not counted, hence 20 in all.
    const Case cases[] = {
        { "a Ping message of frame 7 is a 20-byte Message frame",
            FrameReader::BuildFrame(ND::DataType::Message, ND::BuildMessage(ND::MessageType::Ping, ND::PingData { 7 })),
            { 0xC0, 0x0E, 0x16, 0x02, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0x04, 0, 0, 0, 0x07, 0, 0, 0 } },
        { "the greeting of host PC1 has size 7 and data type 3",
            FrameReader::BuildFrame(ND::DataType::Greeting, Text("PC1")),
            { 0xC0, 0x0E, 0x16, 0x02, 0x07, 0, 0, 0, 0x03, 0, 0, 0, 'P', 'C', '1' } },
        { "ActivateCoins true is 01 00 00 00", ND::getBytesFromData(ND::ActivateCoinsData { 1 }), { 1, 0, 0, 0 } },
        { "the OLE date of 1899-12-31 at noon is 1.5",
            [] {
                ND::SessionData s;
                // OLE dates count days from 30 December 1899 with the time as a fraction, so the
                // next day at noon is 1 + 12/24 = 1.5.
                s.date = ND::ToOleDate(sys_days(year(1899) / December / 31) + hours(12));
                auto bytes = ND::getBytesFromData(s);
                // Reading from the date to the end also fixes the record's length at 528 + 8 = 536
                // bytes.
                return Bytes(bytes.begin() + 528, bytes.end());
            }(),
            { 0, 0, 0, 0, 0, 0, 0xF8, 0x3F } },
        { "an option's value lies at offset 8 after zeros",
            ND::getBytesFromData(ND::OptionData { .option = 3, .value = 0.5 }), { 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xE0, 0x3F } },
        { "DMX white lies before amber, then two zero bytes",
            ND::getBytesFromData(ND::DMXRGBWAUVData { 9, 1, 2, 3, 4, 5, 6 }), { 9, 0, 0, 0, 1, 2, 3, 4, 5, 6, 0, 0 } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.actual, c.expected) << c.what;
    }
}

TEST(NetworkDataTest, TextFieldsAreCutBeforeTheirLastByte)
{
    ND::SessionData s;
    // The field takes 256 bytes from offset 4, and the last is kept for the zero.
    EXPECT_TRUE(ND::SetText(s.app, std::string(300, 'a'))) << "a 300-character name reports its cut";
    auto bytes = ND::getBytesFromData(s);
    EXPECT_EQ(Bytes(bytes.begin() + 4, bytes.begin() + 259), Bytes(255, 'a')) << "the first 255 bytes are carried";
    EXPECT_EQ(bytes[259], 0) << "a zero byte ends the field";
    EXPECT_EQ(ND::GetText(s.app), std::string(255, 'a')) << "the reader stops at the zero byte";

    // The bytes were taken before this call, so the check below still sees the scene field empty.
    EXPECT_FALSE(ND::SetText(s.scene, "hall")) << "a short text is not cut";
    EXPECT_EQ(Bytes(bytes.begin() + 260, bytes.begin() + 516), Bytes(256, 0)) << "an empty field is all zeros";
}

TEST(NetworkDataTest, AShortBodyLeavesTheRecordUnchanged)
{
    // The length has to be checked before anything is written: the four bytes alone would already
    // turn coinsValue into 2.
    ND::CoinData coin;
    const Bytes four { 2, 0, 0, 0 };
    EXPECT_FALSE(ND::GetDataFromBytes(four, coin)) << "4 bytes do not make an 8-byte coin record";
    EXPECT_EQ(coin.coinsValue, 0) << "the record stays at zero";
    EXPECT_EQ(coin.tokens, 0) << "the record stays at zero";

    const Bytes eight { 2, 0, 0, 0, 1, 0, 0, 0 };
    EXPECT_TRUE(ND::GetDataFromBytes(eight, coin)) << "a whole record is read";
    EXPECT_EQ(coin.coinsValue, 2) << "coins from offset 0";
    EXPECT_EQ(coin.tokens, 1) << "tokens from offset 4";
}

TEST(NetworkDataTest, ABodyRecordBecomesASkeletonAsItIs)
{
    // Each joint gets its own numbers, so a mixed-up joint would show.
    ND::BodyTrackerData record;
    record.bodyData.bodyId = 12;
    record.headInTrackerRefY = 2.5f;
    record.bodyData.Head = { 0.1f, 1.6f, -2.0f, 1.0f };
    record.bodyData.Neck = { 0.0f, 1.4f, -2.0f, 0.5f };
    record.bodyData.RightLegFoot = { 0.2f, 0.0f, -1.9f, 0.25f };

    auto skeleton = Orvalis::SkeletonData::ConvertNetworkDataToSkeleton(record);
    EXPECT_EQ(skeleton.userId, 12) << "the user is the body id";
    EXPECT_EQ(skeleton.headInTrackerRef, glm::vec3(0.0f, 2.5f, 0.0f)) << "the head in the tracker's frame";
    EXPECT_EQ(skeleton.head->position, glm::vec3(0.1f, 1.6f, -2.0f)) << "the head without axis or unit change";
    EXPECT_EQ(skeleton.head->confidence, 1.0f) << "the head's confidence";
    EXPECT_EQ(skeleton.neck->position, glm::vec3(0.0f, 1.4f, -2.0f)) << "the neck from the Neck fields";
    EXPECT_EQ(skeleton.rightLegFoot->confidence, 0.25f) << "the last joint of the record";
}
